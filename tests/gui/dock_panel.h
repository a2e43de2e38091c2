#pragma once
// A desktop panel for tests: a dock window along one edge of the screen that
// reserves its strip with _NET_WM_STRUT_PARTIAL, as a task bar does. The
// window manager then takes the strip out of the work area. Include it last:
// Xlib defines macros with plain names (None, Status, True).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace velk::test {

class DockPanel {
 public:
  enum class Edge { Left, Right, Top, Bottom };

  // A panel `thickness` pixels thick along `edge` of the screen.
  DockPanel(Edge edge, int thickness) : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("no X display for the panel");
    const int screen = DefaultScreen(display_);
    const int w = DisplayWidth(display_, screen), h = DisplayHeight(display_, screen);
    int x = 0, y = 0, width = w, height = h;
    // left, right, top, bottom, then the start and end of each strip
    long strut[12] = {};
    switch (edge) {
      case Edge::Left: width = thickness; strut[0] = thickness; strut[5] = h - 1; break;
      case Edge::Right: x = w - thickness; width = thickness; strut[1] = thickness; strut[7] = h - 1; break;
      case Edge::Top: height = thickness; strut[2] = thickness; strut[9] = w - 1; break;
      case Edge::Bottom: y = h - thickness; height = thickness; strut[3] = thickness; strut[11] = w - 1; break;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x303030;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel, &attributes);
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display_, window_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    // Where it stands is the program's to say, as for any panel.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(display_, window_, &hints);
    XStoreName(display_, window_, "velk-test-panel");
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~DockPanel() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  DockPanel(const DockPanel&) = delete;
  DockPanel& operator=(const DockPanel&) = delete;

 private:
  Display* display_;
  Window window_ = 0;
};

}  // namespace velk::test
