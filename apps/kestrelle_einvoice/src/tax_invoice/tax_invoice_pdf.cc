#include "tax_invoice/tax_invoice_pdf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tax_invoice/amount_text.h"
#include "tax_invoice/page_canvas.h"
#include "tax_invoice/qr_code.h"
#include "tax_invoice/tax_invoice_file.h"
#include "tax_invoice/utf8.h"

namespace tax_invoice {

namespace {

// The margins every page keeps.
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

std::string code_point_name(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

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
      : invoice_(invoice), fonts_(fonts), canvas_(fonts) {}

  RenderedTaxInvoice render();

 private:
  ShapedText shape(std::string_view text, std::string_view where);
  void report_missing_scripts();
  void text(std::string_view text, double x, double y, double size, Align align = Align::kLeft,
            bool bold = false, std::string_view where = {});
  std::vector<ShapedText> wrap(std::string_view text, double max_width, double size,
                               std::string_view where);

  double party_block(const TaxParty& party, std::string_view heading, double x, double y,
                     double max_width, std::string_view where);
  double first_page_header();
  double continued_header();
  void prepare_table();
  double table_heading(double y);
  double closing_block_height();
  void closing_block(double y);

  const TaxInvoice& invoice_;
  const Fonts& fonts_;
  PageCanvas canvas_;
  std::vector<std::string> findings_;
  // Characters no installed font has, by script, where they were met.
  struct MissingScript {
    std::uint32_t script = 0;
    std::vector<std::string> places;
    std::vector<char32_t> characters;
  };
  std::vector<MissingScript> missing_;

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
  for (const UncoveredCharacter& c : shaped.uncovered) {
    auto missing = std::find_if(missing_.begin(), missing_.end(),
                                [&](const MissingScript& m) { return m.script == c.script; });
    if (missing == missing_.end()) {
      missing = missing_.insert(missing_.end(), MissingScript());
      missing->script = c.script;
    }
    const std::string place(where.empty() ? std::string_view("text") : where);
    if (std::find(missing->places.begin(), missing->places.end(), place) == missing->places.end()) {
      missing->places.push_back(place);
    }
    if (std::find(missing->characters.begin(), missing->characters.end(), c.character) ==
        missing->characters.end()) {
      missing->characters.push_back(c.character);
    }
  }
  return shaped;
}

// One finding for each script of the document that no installed font has,
// however many of its characters and texts there are: the places and the
// first characters name it well enough to act on.
void Renderer::report_missing_scripts() {
  constexpr std::size_t kPlacesNamed = 3;
  constexpr std::size_t kCharactersNamed = 8;
  for (const MissingScript& missing : missing_) {
    std::string finding;
    for (std::size_t i = 0; i < missing.places.size() && i < kPlacesNamed; ++i) {
      if (i > 0) finding += ", ";
      finding += missing.places[i];
    }
    if (missing.places.size() > kPlacesNamed) {
      finding += " and " + std::to_string(missing.places.size() - kPlacesNamed) + " other texts";
    }
    finding += ": no installed font has the " + script_name(missing.script) + " characters";
    for (std::size_t i = 0; i < missing.characters.size() && i < kCharactersNamed; ++i) {
      finding += ' ';
      finding += code_point_name(missing.characters[i]);
    }
    if (missing.characters.size() > kCharactersNamed) {
      finding += " (" + std::to_string(missing.characters.size()) + " in all)";
    }
    finding += ", which are left out";
    findings_.push_back(std::move(finding));
  }
}

void Renderer::text(std::string_view text, double x, double y, double size, Align align, bool bold,
                    std::string_view where) {
  canvas_.draw(shape(text, where), x, y, size, align, bold);
}

std::vector<ShapedText> Renderer::wrap(std::string_view text, double max_width, double size,
                                       std::string_view where) {
  std::vector<ShapedText> lines;
  ShapedText whole = shape(text, where);
  if (canvas_.width(whole, size) <= max_width) {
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
    return canvas_.width(shape_text(fonts_, candidate), size) <= max_width;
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
      // Marks and joiners go with the character before them.
      const std::size_t after = cluster_end(word, position);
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
  // The part of the party a finding names, as "supplier GSTIN".
  const auto field = [where](std::string_view part) {
    std::string named(where);
    named += ' ';
    named += part;
    return named;
  };
  for (const ShapedText& line : wrap(party.name, max_width, 10, field("name"))) {
    canvas_.draw(line, x, y -= 12, 10, Align::kLeft, true);
  }
  std::vector<std::string> lines = party.address_lines;
  std::string place = party.location;
  if (!party.pin.empty()) place += (place.empty() ? "" : " ") + party.pin;
  if (!place.empty()) lines.push_back(std::move(place));
  for (const std::string& address : lines) {
    for (const ShapedText& line : wrap(address, max_width, 8, field("address"))) {
      canvas_.draw(line, x, y -= 10, 8);
    }
  }
  text("GSTIN: " + party.gstin, x, y -= 11, 8.5, Align::kLeft, true, field("GSTIN"));
  text("State: " + state_text(party.state_name, party.state_code), x, y -= 10, 8, Align::kLeft,
       false, field("state"));
  return y;
}

double Renderer::first_page_header() {
  double y = kTop;
  text(document_title(invoice_.type), kPageWidth / 2, y -= 14, 15, Align::kCenter, true);
  text("Original for recipient", kPageWidth / 2, y -= 11, 7, Align::kCenter);
  y -= 6;
  canvas_.rule(kMargin, y, kRight, y);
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
      canvas_.draw(lines[i], value_x, right, 8.5, Align::kLeft, bold);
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
      canvas_.draw_qr(*qr, kRight - kQrSide, right - 4, kQrSide);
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
      for (const ShapedText& part : headings[c])
        widest = std::max(widest, canvas_.width(part, size));
      for (const auto& row : shaped) widest = std::max(widest, canvas_.width(row[c], size));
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
  canvas_.fill_rect(kMargin, y - height, kContentWidth, height, 0.9);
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
  canvas_.rule(kMargin, y - height, kRight, y - height);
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
  canvas_.rule(label_x, row, kRight, row);
  total_row("Total", totals.total_paise, true, 10.5);

  double words_y = y - 4;
  text("Total in words", kMargin, words_y -= 12, 7.5, Align::kLeft, true);
  for (const ShapedText& line :
       wrap(rupees_in_words(totals.total_paise), label_x - kMargin - 20, 8.5, "total in words")) {
    canvas_.draw(line, kMargin, words_y -= 11, 8.5);
  }
  if (invoice_.reverse_charge) {
    text("Tax on this supply is payable by the recipient on reverse charge.", kMargin,
         words_y -= 14, 7.5);
  }

  double sign_y = row - 22;
  text("For " + invoice_.seller.name, kRight, sign_y, 8.5, Align::kRight, true, "supplier name");
  sign_y -= 38;
  canvas_.rule(kRight - 160, sign_y, kRight, sign_y);
  text("Authorised signatory", kRight - 80, sign_y - 10, 8, Align::kCenter);
}

RenderedTaxInvoice Renderer::render() {
  canvas_.new_page();
  double y = first_page_header();
  prepare_table();
  y = table_heading(y);
  const double leading = table_size_ + 2.5;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    std::size_t line_count = 1;
    for (const Cell& cell : rows_[r]) line_count = std::max(line_count, cell.lines.size());
    const double height = leading * static_cast<double>(line_count) + 4;
    if (y - height < kBottom) {
      canvas_.new_page();
      y = table_heading(continued_header());
    }
    double x = kMargin;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const Column& column = columns_[c];
      double baseline = y - 2 - table_size_;
      for (const ShapedText& line : rows_[r][c].lines) {
        const double at =
            column.align == Align::kRight ? x + column.width - kCellPadding : x + kCellPadding;
        canvas_.draw(line, at, baseline, table_size_, column.align);
        baseline -= leading;
      }
      x += column.width;
    }
    y -= height;
    canvas_.rule(kMargin, y, kRight, y, 0.25);
  }
  if (y - closing_block_height() < kBottom) {
    canvas_.new_page();
    y = continued_header();
  }
  closing_block(y);

  const std::size_t count = canvas_.page_count();
  for (std::size_t i = 0; i < count; ++i) {
    canvas_.switch_to_page(i);
    std::string footer(number_label(invoice_.type));
    footer += ' ';
    footer += invoice_.number;
    footer += "  |  ";
    footer += invoice_.date;
    text(footer, kMargin, kFooterBaseline, 7);
    text("Page " + std::to_string(i + 1) + " of " + std::to_string(count), kRight, kFooterBaseline,
         7, Align::kRight);
  }

  canvas_.end_text();

  RenderedTaxInvoice rendered;
  rendered.pages = static_cast<int>(count);
  rendered.pdf = write_tax_invoice_file(canvas_, fonts_);
  report_missing_scripts();
  rendered.findings = std::move(findings_);
  return rendered;
}

}  // namespace

RenderedTaxInvoice render_tax_invoice(const TaxInvoice& invoice, const Fonts& fonts) {
  return Renderer(invoice, fonts).render();
}

}  // namespace tax_invoice
