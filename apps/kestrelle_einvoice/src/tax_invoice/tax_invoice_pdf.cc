#include "tax_invoice/tax_invoice_pdf.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "tax_invoice/amount_text.h"
#include "tax_invoice/qr_code.h"
#include "tax_invoice/utf8.h"

namespace {

// A4 in points, and the margins every page keeps.
constexpr double kPageWidth = 595.276;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 36;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kRight = kPageWidth - kMargin;
constexpr double kTop = kPageHeight - kMargin;
// Rows stop here; the page number sits below.
constexpr double kBottom = 52;
constexpr double kFooterBaseline = 26;

// The table's type sizes, tried in turn until the description column keeps
// at least kMinDescriptionWidth points.
constexpr std::array<double, 3> kTableSizes = {7.5, 6.5, 5.5};
constexpr double kMinDescriptionWidth = 90;
constexpr double kCellPadding = 3;

// A QR code's module below about this size is too small for a phone camera
// on paper; above it the code takes too much of the page.
constexpr double kQrSide = 150;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Page contents are deflated at zlib's fastest level: the default level
// makes a page with a QR code a tenth smaller and takes twice as long.
constexpr int kDeflateLevel = Z_BEST_SPEED;
// A page's content is a few kilobytes and repeats itself from row to row,
// so a short window and a small match table lose almost nothing, while
// every stream starts by clearing the table: the full-size one costs more
// to clear than a page to deflate.
constexpr int kDeflateWindowBits = 13;
constexpr int kDeflateMemoryLevel = 6;
// Distinct ToUnicode maps kept deflated; a batch in many scripts starts
// again past this many.
constexpr std::size_t kRecurringStreamLimit = 1024;

enum class Align { kLeft, kRight, kCenter };

void append_number(std::string& out, double value) {
  // Two decimals are finer than any printer resolves.
  long long hundredths = std::llround(value * 100);
  if (hundredths < 0) {
    out += '-';
    hundredths = -hundredths;
  }
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, hundredths / 100).ptr);
  const long long fraction = hundredths % 100;
  if (fraction != 0) {
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
  }
}

void append_integer(std::string& out, long long value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void append_gid(std::string& out, std::uint32_t gid) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(gid >> shift) & 0xF];
}

std::string code_point_name(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// What one document takes from a face: its glyphs, and the text each glyph
// stands for, for the ToUnicode map.
struct FaceUse {
  std::vector<std::uint32_t> glyphs;  // in the order first drawn
  std::vector<std::string> text;      // what each of `glyphs` stands for
};

struct Column {
  std::string_view heading;  // a '\n' breaks it over two lines
  Align align = Align::kRight;
  double width = 0;
};

struct Cell {
  std::vector<ShapedText> lines;
};

class Renderer {
 public:
  Renderer(const TaxInvoice& invoice, const Fonts& fonts)
      : invoice_(invoice), fonts_(fonts), slots_(thread_slots()) {
    uses_.resize(fonts.faces.size());
    if (slots_.size() < fonts.faces.size()) slots_.resize(fonts.faces.size());
  }
  ~Renderer() {
    for (std::size_t f = 0; f < uses_.size(); ++f) {
      for (std::uint32_t gid : uses_[f].glyphs) slots_[f][gid] = -1;
    }
  }
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  RenderedTaxInvoice render();

 private:
  ShapedText shape(std::string_view text, std::string_view where);
  double width(const ShapedText& text, double size) const { return text_width(fonts_, text, size); }
  void draw(const ShapedText& text, double x, double y, double size, Align align = Align::kLeft,
            bool bold = false);
  void text(std::string_view text, double x, double y, double size, Align align = Align::kLeft,
            bool bold = false, std::string_view where = {});
  std::vector<ShapedText> wrap(std::string_view text, double max_width, double size,
                               std::string_view where);
  void rule(double x1, double y1, double x2, double y2, double width = 0.5);
  void fill_rect(double x, double y, double w, double h, double gray);

  void new_page();
  void switch_to_page(std::size_t index);
  double party_block(const TaxParty& party, std::string_view heading, double x, double y,
                     double max_width, std::string_view where);
  double first_page_header();
  double continued_header();
  void prepare_table();
  double table_heading(double y);
  double closing_block_height();
  void closing_block(double y);
  void draw_qr(const QrMatrix& qr, double x, double top, double side);
  std::vector<std::uint8_t> write_file();

  // Per face, the place of each glyph id in its FaceUse's glyphs, or -1. A
  // face has thousands of glyphs and a document draws a hundred, so the
  // tables are kept per thread and put back glyph by glyph after each
  // document; one document renders at a time on a thread.
  static std::vector<std::vector<std::int32_t>>& thread_slots() {
    thread_local std::vector<std::vector<std::int32_t>> slots;
    return slots;
  }

  const TaxInvoice& invoice_;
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
  void end_text() {
    if (in_text_) *page_ += "ET\n";
    in_text_ = false;
  }
  std::vector<std::string> findings_;

  // The table, measured once.
  double table_size_ = kTableSizes[0];
  std::vector<Column> columns_;
  std::vector<std::vector<Cell>> rows_;
  bool show_intrastate_ = false;
  bool show_igst_ = false;
  bool show_cess_ = false;
};

ShapedText Renderer::shape(std::string_view text, std::string_view where) {
  ShapedText shaped = shape_text(fonts_, text);
  for (char32_t c : shaped.uncovered) {
    std::string finding(where.empty() ? std::string_view("text") : where);
    finding += ": no embedded font has ";
    finding += code_point_name(c);
    finding += ", which is left out";
    findings_.push_back(std::move(finding));
  }
  return shaped;
}

void Renderer::text(std::string_view text, double x, double y, double size, Align align, bool bold,
                    std::string_view where) {
  draw(shape(text, where), x, y, size, align, bold);
}

// Each run is one text object. Where the glyphs read back in order give the
// run's own text, the ToUnicode map is enough; where shaping reordered or
// merged characters (a Devanagari vowel sign drawn before its consonant, a
// reph, a conjunct), the run also carries its text as /ActualText.
void Renderer::draw(const ShapedText& shaped, double x, double y, double size, Align align,
                    bool bold) {
  if (align != Align::kLeft) {
    const double w = width(shaped, size);
    x -= align == Align::kRight ? w : w / 2;
  }
  std::string& out = *page_;
  for (const GlyphRun& run : shaped.runs) {
    const FontFace& face = *fonts_.faces[run.face];
    FaceUse& use = uses_[run.face];
    std::vector<std::int32_t>& slots = slots_[run.face];
    if (slots.size() < face.glyph_count) slots.resize(face.glyph_count, -1);
    const double upem = face.units_per_em;

    // The text each glyph stands for: a cluster's characters go to its first
    // glyph. A cluster of several glyphs is where shaping reordered or
    // merged characters.
    // Whether the glyphs' texts read back in order give the run's text,
    // compared as they are met.
    std::size_t read_back = 0;
    bool differs = false;
    bool reordered = false;
    const std::size_t count = run.glyphs.size();
    for (std::size_t i = 0; i < count;) {
      const std::uint32_t cluster = run.glyphs[i].cluster;
      std::size_t end = i + 1;
      while (end < count && run.glyphs[end].cluster == cluster) ++end;
      std::uint32_t next_cluster = static_cast<std::uint32_t>(run.text.size());
      if (end < count && run.glyphs[end].cluster > cluster) {
        next_cluster = run.glyphs[end].cluster;
      } else if (end < count) {
        reordered = true;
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
          if (!differs && run.text.size() - read_back >= stands_for.size() &&
              (stands_for.size() == 1
                   ? run.text[read_back] == stands_for[0]
                   : run.text.compare(read_back, stands_for.size(), stands_for) == 0)) {
            read_back += stands_for.size();
          } else {
            differs = true;
          }
        }
      }
      i = end;
    }
    const bool actual_text = reordered || differs || read_back != run.text.size();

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
      append_integer(out, static_cast<long long>(run.face));
      out += ' ';
      append_number(out, static_cast<double>(hundredths) / 100);
      out += " Tf\n";
      font_ = run.face;
      size_ = hundredths;
    }
    // Relative to the previous run's start, in the same rounded hundredths,
    // so that no rounding adds up along a page.
    const long long at_x = std::llround(x * 100), at_y = std::llround(y * 100);
    append_number(out, static_cast<double>(at_x - line_x_) / 100);
    out += ' ';
    append_number(out, static_cast<double>(at_y - line_y_) / 100);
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
        append_number(out, g.y_offset * size / upem);
        out += " Ts[(";
        rise = g.y_offset;
      }
      pending += g.x_offset * scale;
      // Nearly always nothing is pending: glyphs at their own widths.
      const long long shift = pending == 0 ? 0 : std::llround(pending);
      if (shift != 0) {
        flush();
        out += ')';
        append_integer(out, -shift);
        out += '(';
        pending -= static_cast<double>(shift);
      }
      if (used + 4 > sizeof chunk) flush();
      for (const unsigned byte : {g.gid >> 8 & 0xFF, g.gid & 0xFF}) {
        if (byte == '(' || byte == ')' || byte == '\\') {
          chunk[used++] = '\\';
          chunk[used++] = static_cast<char>(byte);
        } else if (byte == '\r') {
          chunk[used++] = '\\';
          chunk[used++] = 'r';
        } else {
          chunk[used++] = static_cast<char>(byte);
        }
      }
      pending += (g.x_advance - g.x_offset) * scale - face.widths[g.gid];
    }
    flush();
    out += ")]TJ\n";
    if (rise != 0) out += "0 Ts\n";
    if (actual_text) out += "EMC\n";
    x += run.advance * size / upem;
  }
}

std::vector<ShapedText> Renderer::wrap(std::string_view text, double max_width, double size,
                                       std::string_view where) {
  std::vector<ShapedText> lines;
  ShapedText whole = shape(text, where);
  if (width(whole, size) <= max_width) {
    lines.push_back(std::move(whole));
    return lines;
  }
  // Greedy, at spaces; a word wider than the column is cut between
  // characters, never inside a combining sequence.
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string line;
  const auto fits = [&](const std::string& candidate) {
    return width(shape_text(fonts_, candidate), size) <= max_width;
  };
  for (std::string_view word : words) {
    std::string candidate = line.empty() ? std::string(word) : line + ' ' + std::string(word);
    if (fits(candidate)) {
      line = std::move(candidate);
      continue;
    }
    if (!line.empty()) {
      lines.push_back(shape_text(fonts_, line));
      line.clear();
    }
    std::size_t position = 0;
    while (position < word.size()) {
      std::size_t next = position;
      decode_utf8(word, next);
      // Marks and joiners go with the character before them.
      std::size_t after = next;
      while (after < word.size()) {
        std::size_t probe = after;
        const char32_t c = decode_utf8(word, probe);
        const bool joins = (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) ||
                           (c >= 0x0951 && c <= 0x0957) || (c >= 0x0962 && c <= 0x0963) ||
                           c == 0x200C || c == 0x200D || (c >= 0x0300 && c <= 0x036F);
        const bool after_virama = after > 0 && word.substr(0, after).ends_with("\u094D");
        if (!joins && !after_virama) break;
        after = probe;
      }
      std::string candidate = line + std::string(word.substr(position, after - position));
      if (!line.empty() && !fits(candidate)) {
        lines.push_back(shape_text(fonts_, line));
        line.assign(word.substr(position, after - position));
      } else {
        line = std::move(candidate);
      }
      position = after;
    }
  }
  if (!line.empty()) lines.push_back(shape_text(fonts_, line));
  return lines;
}

void Renderer::rule(double x1, double y1, double x2, double y2, double line_width) {
  end_text();
  std::string& out = *page_;
  append_number(out, line_width);
  out += " w ";
  append_number(out, x1);
  out += ' ';
  append_number(out, y1);
  out += " m ";
  append_number(out, x2);
  out += ' ';
  append_number(out, y2);
  out += " l S\n";
}

void Renderer::fill_rect(double x, double y, double w, double h, double gray) {
  end_text();
  std::string& out = *page_;
  append_number(out, gray);
  out += " g ";
  for (double v : {x, y, w, h}) {
    append_number(out, v);
    out += ' ';
  }
  out += "re f 0 g\n";
}

void Renderer::new_page() {
  pages_.emplace_back();
  pages_.back().reserve(8192);
  switch_to_page(pages_.size() - 1);
}

void Renderer::switch_to_page(std::size_t index) {
  if (page_ != nullptr) end_text();
  page_ = &pages_[index];
  bold_ = -1;
  font_ = static_cast<std::size_t>(-1);
  size_ = -1;
}

std::string_view document_title(TaxDocumentType type) {
  switch (type) {
    case TaxDocumentType::kCreditNote:
      return "CREDIT NOTE";
    case TaxDocumentType::kDebitNote:
      return "DEBIT NOTE";
    case TaxDocumentType::kInvoice:
      break;
  }
  return "TAX INVOICE";
}

std::string_view number_label(TaxDocumentType type) {
  switch (type) {
    case TaxDocumentType::kCreditNote:
      return "Credit note no.";
    case TaxDocumentType::kDebitNote:
      return "Debit note no.";
    case TaxDocumentType::kInvoice:
      break;
  }
  return "Invoice no.";
}

std::string state_text(std::string_view name, std::string_view code) {
  std::string out(name);
  if (!code.empty()) {
    out += out.empty() ? "Code " : " (code ";
    out += code;
    if (!name.empty()) out += ')';
  }
  return out;
}

double Renderer::party_block(const TaxParty& party, std::string_view heading, double x, double y,
                             double max_width, std::string_view where) {
  text(heading, x, y -= 8, 7, Align::kLeft, true);
  std::string field(where);
  for (const ShapedText& line : wrap(party.name, max_width, 10, field + " name")) {
    draw(line, x, y -= 12, 10, Align::kLeft, true);
  }
  std::vector<std::string> lines = party.address_lines;
  std::string place = party.location;
  if (!party.pin.empty()) place += (place.empty() ? "" : " ") + party.pin;
  if (!place.empty()) lines.push_back(std::move(place));
  for (const std::string& address : lines) {
    for (const ShapedText& line : wrap(address, max_width, 8, field + " address")) {
      draw(line, x, y -= 10, 8);
    }
  }
  text("GSTIN: " + party.gstin, x, y -= 11, 8.5, Align::kLeft, true, field + " GSTIN");
  text("State: " + state_text(party.state_name, party.state_code), x, y -= 10, 8, Align::kLeft,
       false, field + " state");
  return y;
}

double Renderer::first_page_header() {
  double y = kTop;
  text(document_title(invoice_.type), kPageWidth / 2, y -= 14, 15, Align::kCenter, true);
  text("Original for recipient", kPageWidth / 2, y -= 11, 7, Align::kCenter);
  y -= 6;
  rule(kMargin, y, kRight, y);
  const double top = y;

  const double column_x = 350;
  double left = party_block(invoice_.seller, "SUPPLIER", kMargin, top - 2, column_x - kMargin - 14,
                            "supplier");
  left = party_block(invoice_.buyer, "RECIPIENT", kMargin, left - 8, column_x - kMargin - 14,
                     "recipient");

  double right = top - 2;
  const double value_x = column_x + 78;
  const double value_width = kRight - value_x;
  const auto detail = [&](std::string_view label, std::string_view value, bool bold,
                          std::string_view where) {
    right -= 12;
    text(label, column_x, right, 8);
    const std::vector<ShapedText> lines = wrap(value, value_width, 8.5, where);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) right -= 10;
      draw(lines[i], value_x, right, 8.5, Align::kLeft, bold);
    }
  };
  detail(number_label(invoice_.type), invoice_.number, true, "document number");
  detail("Date", invoice_.date, false, "document date");
  detail("Place of supply",
         state_text(invoice_.place_of_supply_name, invoice_.place_of_supply_code), false,
         "place of supply");
  detail("Reverse charge", invoice_.reverse_charge ? "Yes, tax payable by the recipient" : "No",
         false, "reverse charge");

  if (invoice_.portal) {
    const PortalAnswer& portal = *invoice_.portal;
    detail("Ack no.", portal.ack_no, false, "acknowledgement number");
    detail("Ack date", portal.ack_date, false, "acknowledgement date");
    if (std::optional<QrMatrix> qr = encode_qr(portal.signed_qr_code)) {
      draw_qr(*qr, kRight - kQrSide, right - 4, kQrSide);
      right -= 4 + kQrSide;
    } else {
      findings_.push_back("signed QR code: too long for a QR code (" +
                          std::to_string(portal.signed_qr_code.size()) +
                          " bytes), so none is printed");
    }
  }
  y = std::min(left, right) - 8;
  if (invoice_.portal) {
    text("IRN: " + invoice_.portal->irn, kMargin, y -= 4, 8, Align::kLeft, true, "IRN");
    y -= 6;
  }
  return y;
}

double Renderer::continued_header() {
  double y = kTop;
  std::string title(document_title(invoice_.type));
  title += "  ";
  title += number_label(invoice_.type);
  title += ' ';
  title += invoice_.number;
  title += " (continued)";
  text(title, kMargin, y -= 10, 9, Align::kLeft, true);
  return y - 8;
}

// Every amount the table prints is measured before the columns are sized,
// so that the widest figure fits and the description takes what is left.
void Renderer::prepare_table() {
  for (const TaxInvoiceLine& line : invoice_.lines) {
    show_intrastate_ = show_intrastate_ || line.cgst_paise != 0 || line.sgst_paise != 0;
    show_igst_ = show_igst_ || line.igst_paise != 0;
    show_cess_ = show_cess_ || line.cess_paise != 0;
  }
  const TaxInvoiceTotals& totals = invoice_.totals;
  show_intrastate_ = show_intrastate_ || totals.cgst_paise != 0 || totals.sgst_paise != 0;
  show_igst_ = show_igst_ || totals.igst_paise != 0;
  show_cess_ = show_cess_ || totals.cess_paise != 0;
  // A document without tax still says which kind of tax it falls under.
  if (!show_intrastate_ && !show_igst_) {
    const bool interstate = invoice_.seller.state_code != invoice_.place_of_supply_code;
    (interstate ? show_igst_ : show_intrastate_) = true;
  }

  columns_ = {{"#", Align::kRight},
              {"Description", Align::kLeft},
              {"HSN/SAC", Align::kLeft},
              {"Qty", Align::kRight},
              {"Rate", Align::kRight},
              {"Discount", Align::kRight},
              {"Taxable\nvalue", Align::kRight},
              {"GST\nrate", Align::kRight}};
  if (show_intrastate_) {
    columns_.push_back({"CGST", Align::kRight});
    columns_.push_back({"SGST", Align::kRight});
  }
  if (show_igst_) columns_.push_back({"IGST", Align::kRight});
  if (show_cess_) columns_.push_back({"Cess", Align::kRight});

  // The text of every cell but the description, per line.
  std::vector<std::vector<std::string>> texts;
  texts.reserve(invoice_.lines.size());
  for (const TaxInvoiceLine& line : invoice_.lines) {
    std::vector<std::string> row;
    row.reserve(columns_.size());
    row.push_back(line.number);
    row.emplace_back();  // the description is wrapped once the width is known
    row.push_back(line.hsn);
    std::string quantity = format_thousandths(line.quantity_thousandths);
    if (!line.unit.empty()) quantity += ' ' + line.unit;
    row.push_back(std::move(quantity));
    row.push_back(format_rupees(line.unit_price_paise));
    row.push_back(format_rupees(line.discount_paise));
    row.push_back(format_rupees(line.taxable_value_paise));
    row.push_back(format_thousandths(line.gst_rate_thousandths) + "%");
    if (show_intrastate_) {
      row.push_back(format_rupees(line.cgst_paise));
      row.push_back(format_rupees(line.sgst_paise));
    }
    if (show_igst_) row.push_back(format_rupees(line.igst_paise));
    if (show_cess_) row.push_back(format_rupees(line.cess_paise));
    texts.push_back(std::move(row));
  }

  // Cells shaped once, in the first size, and measured for each size tried.
  std::vector<std::vector<ShapedText>> shaped(texts.size());
  for (std::size_t r = 0; r < texts.size(); ++r) {
    const std::string where = "line " + invoice_.lines[r].number;
    shaped[r].reserve(texts[r].size());
    for (std::size_t c = 0; c < texts[r].size(); ++c) {
      shaped[r].push_back(c == 1 ? ShapedText{} : shape(texts[r][c], where));
    }
  }
  std::vector<std::vector<ShapedText>> headings;
  headings.reserve(columns_.size());
  for (const Column& column : columns_) {
    std::vector<ShapedText> parts;
    std::string_view heading = column.heading;
    for (std::size_t cut; (cut = heading.find('\n')) != std::string_view::npos;) {
      parts.push_back(shape_text(fonts_, heading.substr(0, cut)));
      heading.remove_prefix(cut + 1);
    }
    parts.push_back(shape_text(fonts_, heading));
    headings.push_back(std::move(parts));
  }

  for (double size : kTableSizes) {
    table_size_ = size;
    double used = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c == 1) continue;
      double widest = 0;
      for (const ShapedText& part : headings[c]) widest = std::max(widest, width(part, size));
      for (const auto& row : shaped) widest = std::max(widest, width(row[c], size));
      columns_[c].width = widest + 2 * kCellPadding;
      used += columns_[c].width;
    }
    columns_[1].width = kContentWidth - used;
    if (columns_[1].width >= kMinDescriptionWidth) break;
  }

  rows_.clear();
  rows_.reserve(invoice_.lines.size());
  for (std::size_t r = 0; r < invoice_.lines.size(); ++r) {
    std::vector<Cell> row(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c == 1) {
        row[c].lines = wrap(invoice_.lines[r].description, columns_[1].width - 2 * kCellPadding,
                            table_size_, "line " + invoice_.lines[r].number + " description");
      } else {
        row[c].lines.push_back(std::move(shaped[r][c]));
      }
    }
    rows_.push_back(std::move(row));
  }
}

double Renderer::table_heading(double y) {
  const double leading = table_size_ + 2;
  const double height = 2 * leading + 6;
  fill_rect(kMargin, y - height, kContentWidth, height, 0.9);
  double x = kMargin;
  for (const Column& column : columns_) {
    std::vector<std::string_view> parts;
    std::string_view heading = column.heading;
    for (std::size_t cut; (cut = heading.find('\n')) != std::string_view::npos;) {
      parts.push_back(heading.substr(0, cut));
      heading.remove_prefix(cut + 1);
    }
    parts.push_back(heading);
    double baseline = y - 3 - leading * static_cast<double>(2 - parts.size() + 1) + 2;
    for (std::string_view part : parts) {
      const double at =
          column.align == Align::kRight ? x + column.width - kCellPadding : x + kCellPadding;
      text(part, at, baseline, table_size_, column.align, true);
      baseline -= leading;
    }
    x += column.width;
  }
  rule(kMargin, y - height, kRight, y - height);
  return y - height;
}

double Renderer::closing_block_height() {
  int rows = 4;  // taxable value, round-off, total and the space before it
  const TaxInvoiceTotals& totals = invoice_.totals;
  rows += show_intrastate_ ? 2 : 0;
  rows += show_igst_ ? 1 : 0;
  rows += show_cess_ ? 1 : 0;
  rows += totals.other_charges_paise != 0 ? 1 : 0;
  rows += totals.discount_paise != 0 ? 1 : 0;
  return 12.0 * rows + 90;
}

void Renderer::closing_block(double y) {
  const TaxInvoiceTotals& totals = invoice_.totals;
  const double label_x = 350;
  double row = y - 4;
  const auto total_row = [&](std::string_view label, std::int64_t paise, bool bold = false,
                             double size = 8.5, bool deducted = false) {
    row -= 12;
    text(label, label_x, row, size, Align::kLeft, bold);
    std::string amount = format_rupees(paise);
    // A deduction shows with its sign turned, the most negative amount
    // included, which has no positive counterpart to compute.
    if (deducted) amount = paise < 0 ? amount.substr(1) : "-" + amount;
    text(amount, kRight, row, size, Align::kRight, bold);
  };
  total_row("Taxable value", totals.taxable_value_paise);
  if (show_intrastate_) {
    total_row("CGST", totals.cgst_paise);
    total_row("SGST", totals.sgst_paise);
  }
  if (show_igst_) total_row("IGST", totals.igst_paise);
  if (show_cess_) total_row("Cess", totals.cess_paise);
  if (totals.other_charges_paise != 0) total_row("Other charges", totals.other_charges_paise);
  if (totals.discount_paise != 0) {
    total_row("Discount", totals.discount_paise, false, 8.5, true);
  }
  total_row("Round-off", totals.round_off_paise);
  row -= 5;
  rule(label_x, row, kRight, row);
  total_row("Total", totals.total_paise, true, 10.5);

  double words_y = y - 4;
  text("Total in words", kMargin, words_y -= 12, 7.5, Align::kLeft, true);
  for (const ShapedText& line :
       wrap(rupees_in_words(totals.total_paise), label_x - kMargin - 20, 8.5, "total in words")) {
    draw(line, kMargin, words_y -= 11, 8.5);
  }
  if (invoice_.reverse_charge) {
    text("Tax on this supply is payable by the recipient on reverse charge.", kMargin,
         words_y -= 14, 7.5);
  }

  double sign_y = row - 22;
  text("For " + invoice_.seller.name, kRight, sign_y, 8.5, Align::kRight, true, "supplier name");
  sign_y -= 38;
  rule(kRight - 160, sign_y, kRight, sign_y);
  text("Authorised signatory", kRight - 80, sign_y - 10, 8, Align::kCenter);
}

void Renderer::draw_qr(const QrMatrix& qr, double x, double top, double side) {
  // The quiet zone is left blank around the modules: nothing else is drawn
  // in the square.
  const double module = side / (qr.size + 2 * kQrQuietZone);
  const double left = x + kQrQuietZone * module;
  const double upper = top - kQrQuietZone * module;
  // Drawn in module units, row 0 at the top: each run of dark modules in a
  // row is one rectangle of a few bytes.
  end_text();
  std::string& out = *page_;
  out += "q ";
  append_number(out, module);
  out += " 0 0 ";
  append_number(out, -module);
  out += ' ';
  append_number(out, left);
  out += ' ';
  append_number(out, upper);
  out += " cm 0 g\n";
  for (int r = 0; r < qr.size; ++r) {
    for (int c = 0; c < qr.size;) {
      if (!qr.dark[static_cast<std::size_t>(r * qr.size + c)]) {
        ++c;
        continue;
      }
      int end = c;
      while (end < qr.size && qr.dark[static_cast<std::size_t>(r * qr.size + end)]) ++end;
      append_integer(out, c);
      out += ' ';
      append_integer(out, r);
      out += ' ';
      append_integer(out, end - c);
      out += " 1 re\n";
      c = end;
    }
  }
  out += "f Q\n";
}

RenderedTaxInvoice Renderer::render() {
  new_page();
  double y = first_page_header();
  prepare_table();
  y = table_heading(y);
  const double leading = table_size_ + 2.5;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    std::size_t line_count = 1;
    for (const Cell& cell : rows_[r]) line_count = std::max(line_count, cell.lines.size());
    const double height = leading * static_cast<double>(line_count) + 4;
    if (y - height < kBottom) {
      new_page();
      y = table_heading(continued_header());
    }
    double x = kMargin;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const Column& column = columns_[c];
      double baseline = y - 2 - table_size_;
      for (const ShapedText& line : rows_[r][c].lines) {
        const double at =
            column.align == Align::kRight ? x + column.width - kCellPadding : x + kCellPadding;
        draw(line, at, baseline, table_size_, column.align);
        baseline -= leading;
      }
      x += column.width;
    }
    y -= height;
    rule(kMargin, y, kRight, y, 0.25);
  }
  if (y - closing_block_height() < kBottom) {
    new_page();
    y = continued_header();
  }
  closing_block(y);

  const std::size_t count = pages_.size();
  for (std::size_t i = 0; i < count; ++i) {
    switch_to_page(i);
    std::string footer(number_label(invoice_.type));
    footer += ' ';
    footer += invoice_.number;
    footer += "  |  ";
    footer += invoice_.date;
    text(footer, kMargin, kFooterBaseline, 7);
    text("Page " + std::to_string(i + 1) + " of " + std::to_string(count), kRight, kFooterBaseline,
         7, Align::kRight);
  }

  end_text();

  RenderedTaxInvoice rendered;
  rendered.pages = static_cast<int>(count);
  rendered.pdf = write_file();
  rendered.findings = std::move(findings_);
  return rendered;
}

class PdfFile {
 public:
  explicit PdfFile(std::size_t objects) : offsets_(objects + 1, 0) {}

  void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void append(const std::vector<std::uint8_t>& data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  void number(long long value) {
    char digits[24];
    append(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
  }
  void begin(std::size_t object) {
    offsets_[object] = bytes_.size();
    number(static_cast<long long>(object));
    append(" 0 obj\n");
  }
  // A stream deflated when that makes it smaller, as most page contents are.
  void stream(std::size_t object, std::string_view extra, std::string_view data) {
    const std::string_view deflated = deflate_into(data);
    write_stream(object, extra, data,
                 deflated.size() < data.size() ? deflated : std::string_view());
  }
  // The same for a stream that recurs from document to document, deflated
  // once per thread: a font's ToUnicode map depends only on the glyphs a
  // document draws, and a batch draws few distinct sets of them.
  void recurring_stream(std::size_t object, std::string_view extra, std::string_view data) {
    struct Hash {
      using is_transparent = void;
      std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
      }
    };
    // The deflated bytes by the stream's own, empty where it is kept as is.
    thread_local std::unordered_map<std::string, std::string, Hash, std::equal_to<>> kept;
    auto found = kept.find(data);
    if (found == kept.end()) {
      const std::string_view deflated = deflate_into(data);
      if (deflated.empty()) {
        write_stream(object, extra, data, {});
        return;
      }
      if (kept.size() >= kRecurringStreamLimit) kept.clear();
      found =
          kept.try_emplace(std::string(data),
                           deflated.size() < data.size() ? std::string(deflated) : std::string())
              .first;
    }
    write_stream(object, extra, data, found->second);
  }

  std::vector<std::uint8_t> finish(std::size_t root) {
    const std::size_t xref = bytes_.size();
    append("xref\n0 ");
    number(static_cast<long long>(offsets_.size()));
    append("\n0000000000 65535 f \n");
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
      char entry[21];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
      append(std::string_view(entry, 20));
    }
    append("trailer\n<</Size ");
    number(static_cast<long long>(offsets_.size()));
    append("/Root ");
    number(static_cast<long long>(root));
    append(" 0 R>>\nstartxref\n");
    number(static_cast<long long>(xref));
    append("\n%%EOF\n");
    return std::move(bytes_);
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> offsets_;

  // `data` as a stream object, in its deflated form `deflated` unless that
  // is empty.
  void write_stream(std::size_t object, std::string_view extra, std::string_view data,
                    std::string_view deflated) {
    begin(object);
    append("<<");
    append(extra);
    append("/Length ");
    number(static_cast<long long>(deflated.empty() ? data.size() : deflated.size()));
    append(deflated.empty() ? ">>\nstream\n" : "/Filter/FlateDecode>>\nstream\n");
    append(deflated.empty() ? data : deflated);
    append("\nendstream\nendobj\n");
  }

  // One deflater per thread, reset between streams: setting one up takes a
  // quarter of a megabyte of tables, more than a page costs to deflate.
  struct Deflater {
    z_stream stream{};
    bool ready = false;
    std::vector<Bytef> out;
    Deflater() {
      ready = deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, kDeflateWindowBits,
                           kDeflateMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
      if (ready) deflateEnd(&stream);
    }
  };

  // `data` deflated, in a buffer of the thread's that the next stream
  // reuses; empty when deflating failed.
  static std::string_view deflate_into(std::string_view data) {
    thread_local Deflater deflater;
    if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK) return {};
    z_stream& z = deflater.stream;
    deflater.out.resize(deflateBound(&z, data.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = deflater.out.data();
    z.avail_out = static_cast<uInt>(deflater.out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return {};
    return std::string_view(reinterpret_cast<const char*>(deflater.out.data()),
                            deflater.out.size() - z.avail_out);
  }
};

std::string to_unicode_map(const FaceUse& use) {
  std::vector<std::pair<std::uint32_t, const std::string*>> entries;
  for (std::size_t i = 0; i < use.glyphs.size(); ++i) {
    if (!use.text[i].empty()) entries.emplace_back(use.glyphs[i], &use.text[i]);
  }
  std::sort(entries.begin(), entries.end());
  std::string out =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
  for (std::size_t start = 0; start < entries.size(); start += 100) {
    const std::size_t end = std::min(entries.size(), start + 100);
    append_integer(out, static_cast<long long>(end - start));
    out += " beginbfchar\n";
    for (std::size_t i = start; i < end; ++i) {
      out += '<';
      append_gid(out, entries[i].first);
      out += "><";
      append_utf16be_hex(out, *entries[i].second);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  return out;
}

std::vector<std::uint8_t> Renderer::write_file() {
  // Objects: 1 catalog, 2 page tree, five per font used (the composite font,
  // its descendant, the descriptor, the font file and the ToUnicode map),
  // then a page and its content for each page.
  std::vector<std::size_t> used_faces;
  for (std::size_t f = 0; f < uses_.size(); ++f) {
    if (!uses_[f].glyphs.empty()) used_faces.push_back(f);
  }
  const std::size_t first_page = 3 + 5 * used_faces.size();
  const std::size_t object_count = first_page - 1 + 2 * pages_.size();
  PdfFile pdf(object_count);
  std::size_t expected = 4096 + 8192 * pages_.size();
  pdf.bytes().reserve(expected);
  pdf.append("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");

  pdf.begin(1);
  pdf.append("<</Type/Catalog/Pages 2 0 R>>\nendobj\n");
  pdf.begin(2);
  pdf.append("<</Type/Pages/Count ");
  pdf.number(static_cast<long long>(pages_.size()));
  pdf.append("/Kids[");
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (i > 0) pdf.append(" ");
    pdf.number(static_cast<long long>(first_page + 2 * i));
    pdf.append(" 0 R");
  }
  pdf.append("]>>\nendobj\n");

  std::string resources = "/Resources<</Font<<";
  for (std::size_t k = 0; k < used_faces.size(); ++k) {
    resources += "/F";
    append_integer(resources, static_cast<long long>(used_faces[k]));
    resources += ' ';
    append_integer(resources, static_cast<long long>(3 + 5 * k));
    resources += " 0 R";
  }
  resources += ">>>>";

  for (std::size_t k = 0; k < used_faces.size(); ++k) {
    const FontFace& face = *fonts_.faces[used_faces[k]];
    const FaceUse& use = uses_[used_faces[k]];
    std::vector<std::uint32_t> glyphs = use.glyphs;
    std::sort(glyphs.begin(), glyphs.end());
    const std::shared_ptr<const FontSubset> subset = subset_font(face, glyphs);
    const std::size_t base = 3 + 5 * k;
    const std::string name =
        (subset ? subset->tag : std::string("AAAAAA")) + "+" + face.postscript_name;

    pdf.begin(base);
    pdf.append("<</Type/Font/Subtype/Type0/BaseFont/");
    pdf.append(name);
    pdf.append("/Encoding/Identity-H/DescendantFonts[");
    pdf.number(static_cast<long long>(base + 1));
    pdf.append(" 0 R]/ToUnicode ");
    pdf.number(static_cast<long long>(base + 4));
    pdf.append(" 0 R>>\nendobj\n");

    pdf.begin(base + 1);
    pdf.append("<</Type/Font/Subtype/CIDFontType2/BaseFont/");
    pdf.append(name);
    pdf.append(
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
        "/CIDToGIDMap/Identity/FontDescriptor ");
    pdf.number(static_cast<long long>(base + 2));
    pdf.append(" 0 R/W[");
    for (std::size_t i = 0; i < glyphs.size();) {
      std::size_t end = i + 1;
      while (end < glyphs.size() && glyphs[end] == glyphs[end - 1] + 1) ++end;
      pdf.number(glyphs[i]);
      pdf.append("[");
      for (std::size_t g = i; g < end; ++g) {
        if (g > i) pdf.append(" ");
        pdf.number(face.widths[glyphs[g]]);
      }
      pdf.append("]");
      i = end;
    }
    pdf.append("]>>\nendobj\n");

    pdf.begin(base + 2);
    pdf.append("<</Type/FontDescriptor/FontName/");
    pdf.append(name);
    pdf.append("/Flags 32/FontBBox[");
    for (int i = 0; i < 4; ++i) {
      if (i > 0) pdf.append(" ");
      pdf.number(face.bbox[i]);
    }
    pdf.append("]/ItalicAngle 0/Ascent ");
    pdf.number(face.ascent);
    pdf.append("/Descent ");
    pdf.number(face.descent);
    pdf.append("/CapHeight ");
    pdf.number(face.cap_height);
    pdf.append("/StemV 80/FontFile2 ");
    pdf.number(static_cast<long long>(base + 3));
    pdf.append(" 0 R>>\nendobj\n");

    // The subset is deflated once, when it is first cut.
    pdf.begin(base + 3);
    pdf.append("<</Length1 ");
    pdf.number(static_cast<long long>(subset ? subset->length : 0));
    pdf.append("/Length ");
    pdf.number(static_cast<long long>(subset ? subset->data.size() : 0));
    pdf.append(subset && subset->deflated ? "/Filter/FlateDecode>>\nstream\n" : ">>\nstream\n");
    if (subset) pdf.append(subset->data);
    pdf.append("\nendstream\nendobj\n");

    pdf.recurring_stream(base + 4, "", to_unicode_map(use));
  }

  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const std::size_t object = first_page + 2 * i;
    pdf.begin(object);
    pdf.append("<</Type/Page/Parent 2 0 R/MediaBox[0 0 595.276 841.89]/Contents ");
    pdf.number(static_cast<long long>(object + 1));
    pdf.append(" 0 R");
    pdf.append(resources);
    pdf.append(">>\nendobj\n");
    pdf.stream(object + 1, "", pages_[i]);
  }
  return pdf.finish(1);
}

}  // namespace

RenderedTaxInvoice render_tax_invoice(const TaxInvoice& invoice, const Fonts& fonts) {
  return Renderer(invoice, fonts).render();
}
