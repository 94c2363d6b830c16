#include "tax_invoice/page_canvas.h"

#include <cmath>

#include "pdf/number.h"
#include "pdf/string.h"
#include "tax_invoice/utf8.h"

namespace tax_invoice {

namespace {

// Two decimals are finer than any printer resolves.
constexpr int kDecimals = 2;

}  // namespace

PageCanvas::PageCanvas(const Fonts& fonts) : fonts_(fonts), slots_(thread_slots()) {
  uses_.resize(fonts.face_count());
  if (slots_.size() < fonts.face_count()) slots_.resize(fonts.face_count());
}

PageCanvas::~PageCanvas() {
  for (std::size_t f = 0; f < uses_.size(); ++f) {
    for (std::uint32_t gid : uses_[f].glyphs) slots_[f][gid] = -1;
  }
}

void PageCanvas::new_page() {
  // The page's text object closes before the pages move, which a new page
  // may make them do.
  if (page_ != nullptr) end_text();
  page_ = nullptr;
  pages_.emplace_back();
  pages_.back().reserve(8192);
  switch_to_page(pages_.size() - 1);
}

void PageCanvas::switch_to_page(std::size_t index) {
  if (page_ != nullptr) end_text();
  page_ = &pages_[index];
  bold_ = -1;
  font_ = static_cast<std::size_t>(-1);
  size_ = -1;
}

void PageCanvas::end_text() {
  if (in_text_) *page_ += "ET\n";
  in_text_ = false;
}

// Each run is one text object. Where the glyphs read back in order give the
// run's own text, the ToUnicode map is enough; where shaping reordered or
// merged characters (a Devanagari vowel sign drawn before its consonant, a
// reph, a conjunct), the run also carries its text as /ActualText.
void PageCanvas::draw(const ShapedText& shaped, double x, double y, double size, Align align,
                      bool bold) {
  if (align != Align::kLeft) {
    const double w = width(shaped, size);
    x -= align == Align::kRight ? w : w / 2;
  }
  std::string& out = *page_;
  for (const GlyphRun& run : shaped.runs) {
    const FontFace& face = *fonts_.face(run.face);
    FaceUse& use = uses_[run.face];
    std::vector<std::int32_t>& slots = slots_[run.face];
    if (slots.size() < face.glyph_count) slots.resize(face.glyph_count, -1);
    const double upem = face.units_per_em;

    // The text each glyph stands for: a cluster's characters go to its first
    // glyph. A cluster of several glyphs is where shaping reordered or
    // merged characters.
    // Whether the glyphs' texts read back in order give the run's text,
    // compared as they are met. A run set from the right is drawn from its
    // last character, so its glyphs read back from the end of its text, as
    // a reader reads a line of such text.
    std::size_t read_back = 0;
    bool differs = false;
    bool reordered = false;
    const bool from_right = run.right_to_left;
    const std::size_t count = run.glyphs.size();
    for (std::size_t i = 0; i < count;) {
      const std::uint32_t cluster = run.glyphs[i].cluster;
      std::size_t end = i + 1;
      while (end < count && run.glyphs[end].cluster == cluster) ++end;
      std::uint32_t next_cluster = static_cast<std::uint32_t>(run.text.size());
      if (end < count && run.glyphs[end].cluster > cluster && !from_right) {
        next_cluster = run.glyphs[end].cluster;
      } else if (end < count || from_right) {
        if (end < count && (run.glyphs[end].cluster > cluster) != from_right) reordered = true;
        for (const ShapedGlyph& g : run.glyphs) {
          if (g.cluster > cluster && g.cluster < next_cluster) next_cluster = g.cluster;
        }
      }
      if (end - i > 1) reordered = true;
      for (std::size_t k = i; k < end; ++k) {
        const std::uint32_t gid = run.glyphs[k].gid;
        std::int32_t& slot = slots[gid];
        if (slot < 0) {
          // Recorded in the glyphs first, so that the destructor puts the
          // slot back even if running out of memory stops the document here.
          use.glyphs.push_back(gid);
          slot = static_cast<std::int32_t>(use.glyphs.size() - 1);
          use.text.emplace_back();
        }
        if (k == i) {
          std::string& stands_for = use.text[static_cast<std::size_t>(slot)];
          if (stands_for.empty()) stands_for.assign(run.text, cluster, next_cluster - cluster);
          const std::size_t at =
              from_right ? run.text.size() - read_back - stands_for.size() : read_back;
          if (!differs && run.text.size() - read_back >= stands_for.size() &&
              (stands_for.size() == 1 ? run.text[at] == stands_for[0]
                                      : run.text.compare(at, stands_for.size(), stands_for) == 0)) {
            read_back += stands_for.size();
          } else {
            differs = true;
          }
        }
      }
      i = end;
    }
    // A reader puts text set from the right back in reading order itself
    // where each glyph stands for its own characters, whatever the number
    // of glyphs a letter takes.
    const bool actual_text = differs || read_back != run.text.size() || (reordered && !from_right);

    if (!in_text_) {
      out += "BT\n";
      in_text_ = true;
      line_x_ = line_y_ = 0;
    }
    if (actual_text) {
      out += "/Span<</ActualText<FEFF";
      append_utf16be_hex(out, run.text);
      out += ">>>BDC\n";
    }
    if (static_cast<int>(bold) != bold_) {
      out += bold ? "2 Tr 0.3 w\n" : "0 Tr\n";
      bold_ = bold;
    }
    const long long hundredths = std::llround(size * 100);
    if (run.face != font_ || hundredths != size_) {
      out += "/F";
      pdf::append_integer(out, static_cast<long long>(run.face));
      out += ' ';
      pdf::append_real(out, static_cast<double>(hundredths) / 100, kDecimals);
      out += " Tf\n";
      font_ = run.face;
      size_ = hundredths;
    }
    // Relative to the previous run's start, in the same rounded hundredths,
    // so that no rounding adds up along a page.
    const long long at_x = std::llround(x * 100), at_y = std::llround(y * 100);
    pdf::append_real(out, static_cast<double>(at_x - line_x_) / 100, kDecimals);
    out += ' ';
    pdf::append_real(out, static_cast<double>(at_y - line_y_) / 100, kDecimals);
    out += " Td[(";
    line_x_ = at_x;
    line_y_ = at_y;
    // Positions in thousandths of the type size, as TJ counts them; the
    // viewer moves by each glyph's width in the font, so the difference to
    // the shaped advance goes into the array. Glyph ids are two bytes each,
    // escaped where a literal string needs it.
    double pending = 0;
    std::int32_t rise = 0;
    const double scale = 1000.0 / upem;
    // Glyph bytes gather in a small buffer between the rare moves and rises.
    char chunk[256];
    std::size_t used = 0;
    const auto flush = [&] {
      out.append(chunk, used);
      used = 0;
    };
    for (const ShapedGlyph& g : run.glyphs) {
      if (g.y_offset != rise) {
        flush();
        out += ")]TJ ";
        pdf::append_real(out, g.y_offset * size / upem, kDecimals);
        out += " Ts[(";
        rise = g.y_offset;
      }
      pending += g.x_offset * scale;
      // Nearly always nothing is pending: glyphs at their own widths.
      const long long shift = pending == 0 ? 0 : std::llround(pending);
      if (shift != 0) {
        flush();
        out += ')';
        pdf::append_integer(out, -shift);
        out += '(';
        pending -= static_cast<double>(shift);
      }
      if (used + 4 > sizeof chunk) flush();
      used += pdf::put_literal_byte(chunk + used, static_cast<unsigned char>(g.gid >> 8));
      used += pdf::put_literal_byte(chunk + used, static_cast<unsigned char>(g.gid));
      pending += (g.x_advance - g.x_offset) * scale - face.widths[g.gid];
    }
    flush();
    out += ")]TJ\n";
    if (rise != 0) out += "0 Ts\n";
    if (actual_text) out += "EMC\n";
    x += run.advance * size / upem;
  }
}

void PageCanvas::rule(double x1, double y1, double x2, double y2, double line_width) {
  end_text();
  std::string& out = *page_;
  pdf::append_real(out, line_width, kDecimals);
  out += " w ";
  pdf::append_real(out, x1, kDecimals);
  out += ' ';
  pdf::append_real(out, y1, kDecimals);
  out += " m ";
  pdf::append_real(out, x2, kDecimals);
  out += ' ';
  pdf::append_real(out, y2, kDecimals);
  out += " l S\n";
}

void PageCanvas::fill_rect(double x, double y, double w, double h, double gray) {
  end_text();
  std::string& out = *page_;
  pdf::append_real(out, gray, kDecimals);
  out += " g ";
  for (double v : {x, y, w, h}) {
    pdf::append_real(out, v, kDecimals);
    out += ' ';
  }
  out += "re f 0 g\n";
}

void PageCanvas::draw_qr(const QrMatrix& qr, double x, double top, double side) {
  // The quiet zone is left blank around the modules: nothing else is drawn
  // in the square.
  const double module = side / (qr.size + 2 * kQrQuietZone);
  const double left = x + kQrQuietZone * module;
  const double upper = top - kQrQuietZone * module;
  // One inline image mask of one bit a module, scaled to the symbol: a
  // portal-size code (117 modules a side) is 1.7 kB of samples, where a
  // rectangle for each run of dark modules took 30 kB of operators to write
  // and to deflate. Rows run from the top, as an image's do, and a set bit
  // paints. The samples are written in hex, so that the content stays text.
  end_text();
  std::string& out = *page_;
  out += "q ";
  pdf::append_real(out, module * qr.size, kDecimals);
  out += " 0 0 ";
  pdf::append_real(out, module * qr.size, kDecimals);
  out += ' ';
  pdf::append_real(out, left, kDecimals);
  out += ' ';
  pdf::append_real(out, upper - module * qr.size, kDecimals);
  out += " cm 0 g\nBI /W ";
  pdf::append_integer(out, qr.size);
  out += " /H ";
  pdf::append_integer(out, qr.size);
  out += " /IM true /D [1 0] /F /AHx ID\n";
  constexpr char kHex[] = "0123456789abcdef";
  for (int r = 0; r < qr.size; ++r) {
    const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(qr.size);
    for (int c = 0; c < qr.size; c += 8) {
      unsigned byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        byte <<= 1;
        if (c + bit < qr.size && qr.dark[row + static_cast<std::size_t>(c + bit)]) byte |= 1;
      }
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
    out += '\n';
  }
  out += ">\nEI Q\n";
}

}  // namespace tax_invoice
