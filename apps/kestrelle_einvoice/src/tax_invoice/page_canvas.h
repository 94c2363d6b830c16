#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tax_invoice/fonts.h"
#include "tax_invoice/glyph_use.h"
#include "tax_invoice/qr_code.h"

namespace tax_invoice {

// A4 in points.
constexpr double kPageWidth = 595.276;
constexpr double kPageHeight = 841.89;

enum class Align { kLeft, kRight, kCenter };

// The content streams of a document's pages as they are drawn, and what
// each face gives them: text set in shaped glyphs, rules, filled boxes and
// QR codes. Numbers are kept to hundredths of a point, finer than any
// printer resolves.
class PageCanvas {
 public:
  explicit PageCanvas(const Fonts& fonts);
  ~PageCanvas();
  PageCanvas(const PageCanvas&) = delete;
  PageCanvas& operator=(const PageCanvas&) = delete;

  // Starts a page after the last and draws on it.
  void new_page();
  // Draws on a page already begun, as the page numbers are once every page
  // is known.
  void switch_to_page(std::size_t index);
  std::size_t page_count() const { return pages_.size(); }

  double width(const ShapedText& text, double size) const { return text_width(fonts_, text, size); }
  // `text` at `size` points with its start, end or middle (`align`) at `x`
  // and its baseline at `y`; bold is the regular face stroked as well as
  // filled.
  void draw(const ShapedText& text, double x, double y, double size, Align align = Align::kLeft,
            bool bold = false);
  void rule(double x1, double y1, double x2, double y2, double width = 0.5);
  void fill_rect(double x, double y, double w, double h, double gray);
  // The dark modules of `qr` in a square of `side` points whose upper left
  // corner is at `x`, `top`, the quiet zone included.
  void draw_qr(const QrMatrix& qr, double x, double top, double side);

  // Closes the text object left open; the pages are complete after it.
  void end_text();
  const std::vector<std::string>& pages() const { return pages_; }
  // By face, in the order of the fonts.
  const std::vector<FaceUse>& uses() const { return uses_; }

 private:
  // Per face, the place of each glyph id in its FaceUse's glyphs, or -1. A
  // face has thousands of glyphs and a document draws a hundred, so the
  // tables are kept per thread and put back glyph by glyph after each
  // document; one document renders at a time on a thread.
  static std::vector<std::vector<std::int32_t>>& thread_slots() {
    thread_local std::vector<std::vector<std::int32_t>> slots;
    return slots;
  }

  const Fonts& fonts_;
  std::vector<std::vector<std::int32_t>>& slots_;
  std::vector<FaceUse> uses_;
  std::vector<std::string> pages_;
  std::string* page_ = nullptr;
  // The page's text state, which carries over from one text object to the
  // next: text is written in one text object until a line or a fill
  // interrupts it, each run placed relative to the one before.
  bool in_text_ = false;
  int bold_ = -1;  // -1 where not known
  std::size_t font_ = static_cast<std::size_t>(-1);
  long long size_ = -1;                // hundredths of a point
  long long line_x_ = 0, line_y_ = 0;  // start of the last run, hundredths of a point
};

}  // namespace tax_invoice
