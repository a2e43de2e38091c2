/*
 * Downloads on the worker, reads the box's size and fill mode on the GUI thread, scales the
 * picture there for a filling box, then sets it in one GUI update, which runs `then` afterwards.
 */
#include "shell/portal_downloads.h"

#include <memory>

#include "toolkit/form.h"
#include "toolkit/picture.h"

namespace velk {

using namespace tk;

void LoadPanelPicture(Worker& worker, WindowId home, const std::string& box, const Text& address,
                      std::function<void(Form&)> then) {
  Bytes picture = download_url(address, kPortalPictureLimits);
  struct Shape {
    Size size;
    bool fills = false;
  };
  const Shape shape = worker.call(home, [&box](Form& w) {
                              Control& c = w[box];
                              return Shape{{c.width(), c.height()}, c.picture_fills()};
                            }).value_or(Shape{});
  std::shared_ptr<const PreparedPicture> prepared;
  // Other boxes get a null `prepared`.
  if (shape.fills) prepared = prepare_cover_picture(picture, shape.size);
  worker.update(home, [box, picture = std::move(picture), prepared = std::move(prepared),
                       then = std::move(then)](Form& w) {
    w[box].set_picture(picture, prepared);
    if (then) then(w);
  });
}

}  // namespace velk
