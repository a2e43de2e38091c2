#include "shell/promotions.h"

#include "platform/codepage.h"
#include "platform/endpoints.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell/browser_window.h"
#include "shell/portal_downloads.h"
#include "shell/shared_state.h"

namespace velk {

using namespace tk;

namespace {

constexpr int kSlotDelayMs = 30000;
// An address is a line of text.
constexpr HttpLimits kPromotionTextLimits{5000, 20000, 64 << 10, 5};

void open_promotion(const PublishedText& link) {
  OpenPortalLink(link.get());
}

void on_推广1_left_pressed(EventArgs&) { open_promotion(PromoLink1); }
void on_推广2_left_pressed(EventArgs&) { open_promotion(PromoLink2); }

// Downloads the slot's picture and hands it to the slot; waits; shows the
// slot. Returns whether the slot now holds a picture, read back from it.
bool load_slot(Worker& worker, WindowId home, const char* slot, const Text& picture_path) {
  LoadPanelPicture(worker, home, slot, VendorFileUrl(picture_path));
  worker.wait_ms(kSlotDelayMs);
  worker.update(home, [slot](Form& w) { w[slot].set_visible(true); });
  return worker.call(home, [slot](Form& w) { return !w[slot].picture().empty(); }).value_or(false);
}

// A copy of slot 1's picture as the slot holds it now. A missing icon folder
// makes the write fail, silently.
void copy_slot1_picture(Worker& worker, WindowId home) {
  const Bytes shown = worker.call(home, [](Form& w) { return w["推广1"].picture(); }).value_or(Bytes{});
  write_file(run_directory() + "\\icon\\new1.gif", shown);
}

}  // namespace

Text VendorFileUrl(const Text& gbk_path) {
  // The UTF-8 bytes of the path, escaped as any address's high bytes are.
  return endpoint("vendor") + escape_url(gbk_to_utf8(gbk_path));
}

void FetchPromotionLinks() {
  PromoLink1.set(bytes_to_text(download_url(VendorFileUrl("/推广1.txt"), kPromotionTextLimits)));
  PromoLink2.set(bytes_to_text(download_url(VendorFileUrl("/推广2.txt"), kPromotionTextLimits)));
}

void LoadPromotionPictures(Worker& worker, WindowId home) {
  for (int load = 1; load <= 2; ++load) {
    const bool shown = load_slot(worker, home, "推广1", "/tuiguang/推广1.gif");
    copy_slot1_picture(worker, home);
    if (shown) break;
  }
  for (int load = 1; load <= 2; ++load) {
    if (load_slot(worker, home, "推广2", "/tuiguang/推广2.gif")) break;
  }
}

FormPart PromotionSlotsPart() {
  constexpr Pointer Hand = Pointer::Hand;
  return {
      "promotions",
      {
          Spoken("推广", {"推广1", Kind::PictureBox, 0, 239, 247, 80, "外形框1", Hand}, AccessRole::Link),
          Spoken("推广", {"推广2", Kind::PictureBox, 253, 240, 247, 80, "外形框1", Hand}, AccessRole::Link),
      },
      {},
      {
          {"推广1", Event::LeftPressed, on_推广1_left_pressed},
          {"推广2", Event::LeftPressed, on_推广2_left_pressed},
      },
  };
}

}  // namespace velk
