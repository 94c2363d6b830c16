#include "tax_invoice/tax_invoice_pdf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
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

// A table drawn row by row onto as many pages as it needs, its headings
// opening each page it reaches.
struct Table {
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
  std::vector<bool> bold;  // per row: the totals row of a summary
  double size = kTableSizes[0];
};

// A line of the closing block or of the header's details, laid out before
// it is drawn, so that a block's height is known before it is placed.
struct SetLine {
  ShapedText text;
  double x = 0;
  double drop = 0;  // from the line above in its column, or from the block's top
  double size = 8;
  Align align = Align::kLeft;
  bool bold = false;
  bool left = false;   // in the left column, which starts again at the top
  double rule_to = 0;  // a rule from x to here instead of text
};

class Renderer {
 public:
  Renderer(const TaxInvoice& invoice, const Fonts& fonts)
      : invoice_(invoice), fonts_(fonts), canvas_(fonts) {}

  RenderedTaxInvoice render();

 private:
  ShapedText shape(std::string_view text, std::string_view where);
  void shape_into(std::string_view text, std::string_view where, ShapedText& shaped);
  void report_missing_scripts();
  void text(std::string_view text, double x, double y, double size, Align align = Align::kLeft,
            bool bold = false, std::string_view where = {});
  std::vector<ShapedText> wrap(std::string_view text, double max_width, double size,
                               std::string_view where);

  double party_block(const TaxParty& party, std::string_view heading, double x, double y,
                     double max_width, std::string_view where);
  double first_page_header(InvoiceCopy copy);
  double continued_header();
  void prepare_table();
  void prepare_summary();
  double table_heading(const Table& table, double y);
  double table_rows(const Table& table, double y);
  std::vector<SetLine> closing_lines();
  void render_copy(InvoiceCopy copy);

  const TaxInvoice& invoice_;
  const Fonts& fonts_;
  PageCanvas canvas_;
  // The text drawn last, kept so that the next one is shaped into its room.
  ShapedText scratch_;
  std::vector<std::string> findings_;
  // Off once the first copy is drawn: every later copy prints the same
  // texts, whose findings are already told.
  bool report_findings_ = true;
  // Characters no installed font has, by script, where they were met.
  struct MissingScript {
    std::uint32_t script = 0;
    std::vector<std::string> places;
    std::vector<char32_t> characters;
  };
  std::vector<MissingScript> missing_;

  // The tables, measured once and drawn in every copy.
  Table lines_;
  Table summary_;
  bool show_intrastate_ = false;
  bool show_igst_ = false;
  bool show_cess_ = false;
  bool show_other_charges_ = false;
  const bool services_only_ = !invoice_.lines.empty() &&
                              std::all_of(invoice_.lines.begin(), invoice_.lines.end(),
                                          [](const TaxInvoiceLine& line) { return line.service; });
};

ShapedText Renderer::shape(std::string_view text, std::string_view where) {
  ShapedText shaped;
  shape_into(text, where, shaped);
  return shaped;
}

void Renderer::shape_into(std::string_view text, std::string_view where, ShapedText& shaped) {
  shape_text_into(fonts_, text, shaped);
  if (!report_findings_) return;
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
  shape_into(text, where, scratch_);
  canvas_.draw(scratch_, x, y, size, align, bold);
}

std::vector<ShapedText> Renderer::wrap(std::string_view text, double max_width, double size,
                                       std::string_view where) {
  std::vector<ShapedText> lines;
  ShapedText whole = shape(text, where);
  if (canvas_.width(whole, size) <= max_width) {
    lines.push_back(std::move(whole));
    return lines;
  }
  // A line is set from the shaping that measured it. Lines of whole words
  // are kept for the batch, which prints the same names again; the pieces
  // of a word cut between characters are not, since they would fill the
  // cache with prefixes met once.
  const auto fitting = [&](std::string_view candidate,
                           ShapingCache cache) -> std::optional<ShapedText> {
    ShapedText shaped = shape_text(fonts_, candidate, cache);
    if (canvas_.width(shaped, size) > max_width) return std::nullopt;
    return shaped;
  };
  // Greedy, at spaces; a word wider than the column is cut between
  // characters, never inside a combining sequence.
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The line being filled: what it holds already (the last piece of a word
  // cut over the lines before) and the words after it.
  std::string held;
  ShapedText held_shaped;
  std::size_t next = 0;  // the first word not yet set
  const auto line_to = [&](std::size_t last) {
    std::string line = held;
    for (std::size_t k = next; k <= last; ++k) {
      if (!line.empty()) line += ' ';
      line += words[k];
    }
    return line;
  };
  while (next < words.size()) {
    // The most words that fit are found by doubling their count, then
    // halving the step: a few shapings a line rather than one a word, each
    // of the line as it would be set.
    std::optional<ShapedText> good_shaped = fitting(line_to(next), ShapingCache::kKeep);
    if (good_shaped) {
      std::size_t good = next;
      std::size_t bad = words.size();
      for (std::size_t step = 1; good + step < words.size(); step *= 2) {
        if (std::optional<ShapedText> shaped = fitting(line_to(good + step), ShapingCache::kKeep)) {
          good += step;
          good_shaped = std::move(shaped);
        } else {
          bad = good + step;
          break;
        }
      }
      while (bad - good > 1) {
        const std::size_t middle = good + (bad - good) / 2;
        if (std::optional<ShapedText> shaped = fitting(line_to(middle), ShapingCache::kKeep)) {
          good = middle;
          good_shaped = std::move(shaped);
        } else {
          bad = middle;
        }
      }
      held = line_to(good);
      held_shaped = std::move(*good_shaped);
      next = good + 1;
      if (next < words.size()) {
        lines.push_back(std::move(held_shaped));
        held.clear();
      }
      continue;
    }
    if (!held.empty()) {
      // The word goes to a line of its own.
      lines.push_back(std::move(held_shaped));
      held.clear();
      continue;
    }
    const std::string_view word = words[next++];
    // Where each cluster of the word ends: a piece of the word is a run of
    // whole clusters.
    std::vector<std::size_t> ends;
    for (std::size_t position = 0; position < word.size();) {
      position = cluster_end(word, position);
      ends.push_back(position);
    }
    // The longest piece that fits is found in the same way, so that a line
    // costs a few shapings of at most its own length however long the
    // word; adding one character at a time would shape the word's every
    // prefix. A piece holds at least one cluster, which is set even where
    // it is wider than the column.
    std::size_t first = 0;  // the piece's first cluster
    while (first < ends.size()) {
      const std::size_t from = first == 0 ? 0 : ends[first - 1];
      const auto piece = [&](std::size_t last) { return word.substr(from, ends[last] - from); };
      std::size_t good = first;  // the last cluster of the longest piece known to fit
      std::optional<ShapedText> piece_shaped = fitting(piece(good), ShapingCache::kSkip);
      std::size_t bad = ends.size();  // a last cluster known not to fit, or the end
      if (piece_shaped) {
        for (std::size_t step = 1; good + step < ends.size(); step *= 2) {
          if (std::optional<ShapedText> shaped = fitting(piece(good + step), ShapingCache::kSkip)) {
            good += step;
            piece_shaped = std::move(shaped);
          } else {
            bad = good + step;
            break;
          }
        }
        while (bad - good > 1) {
          const std::size_t middle = good + (bad - good) / 2;
          if (std::optional<ShapedText> shaped = fitting(piece(middle), ShapingCache::kSkip)) {
            good = middle;
            piece_shaped = std::move(shaped);
          } else {
            bad = middle;
          }
        }
      }
      ShapedText shaped = piece_shaped ? std::move(*piece_shaped)
                                       : shape_text(fonts_, piece(good), ShapingCache::kSkip);
      first = good + 1;
      if (first < ends.size()) {
        lines.push_back(std::move(shaped));
      } else {
        // The word's last piece may share its line with the words after it.
        held.assign(piece(good));
        held_shaped = std::move(shaped);
      }
    }
  }
  if (!held.empty()) lines.push_back(std::move(held_shaped));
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

// Rule 48 marks the duplicate of a supply of goods for the transporter and
// that of a supply of services, which nobody carries, for the supplier.
std::string_view copy_mark(InvoiceCopy copy, bool services) {
  switch (copy) {
    case InvoiceCopy::kDuplicate:
      return services ? "Duplicate for supplier" : "Duplicate for transporter";
    case InvoiceCopy::kTriplicate:
      return "Triplicate for supplier";
    case InvoiceCopy::kOriginal:
      break;
  }
  return "Original for recipient";
}

// The endorsement Rule 46 requires on an export or a supply to an SEZ unit
// or developer; none for any other supply.
std::string_view endorsement(SupplyKind supply) {
  switch (supply) {
    case SupplyKind::kExportWithTax:
      return "SUPPLY MEANT FOR EXPORT ON PAYMENT OF INTEGRATED TAX";
    case SupplyKind::kExportUnderBond:
      return "SUPPLY MEANT FOR EXPORT UNDER BOND OR LETTER OF UNDERTAKING WITHOUT PAYMENT OF "
             "INTEGRATED TAX";
    case SupplyKind::kSezWithTax:
      return "SUPPLY TO SEZ UNIT OR SEZ DEVELOPER FOR AUTHORISED OPERATIONS ON PAYMENT OF "
             "INTEGRATED TAX";
    case SupplyKind::kSezUnderBond:
      return "SUPPLY TO SEZ UNIT OR SEZ DEVELOPER FOR AUTHORISED OPERATIONS UNDER BOND OR LETTER "
             "OF UNDERTAKING WITHOUT PAYMENT OF INTEGRATED TAX";
    case SupplyKind::kDeemedExport:
    case SupplyKind::kDomestic:
      break;
  }
  return {};
}

// Sums of amounts held at the ends of the range: a priced document's amounts
// are far inside it, but the renderer prints whatever record it is handed.
std::int64_t add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b < 0 ? std::numeric_limits<std::int64_t>::min()
               : std::numeric_limits<std::int64_t>::max();
}

std::int64_t subtract(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b > 0 ? std::numeric_limits<std::int64_t>::min()
               : std::numeric_limits<std::int64_t>::max();
}

// The tax of a line or of the whole document, every kind together.
std::int64_t tax_of(std::int64_t cgst, std::int64_t sgst, std::int64_t igst, std::int64_t cess) {
  return add(add(cgst, sgst), add(igst, cess));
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
  // A dispatch or ship-to address need not name a GSTIN.
  if (!party.gstin.empty()) {
    text("GSTIN: " + party.gstin, x, y -= 11, 8.5, Align::kLeft, true, field("GSTIN"));
  }
  text("State: " + state_text(party.state_name, party.state_code), x, y -= 10, 8, Align::kLeft,
       false, field("state"));
  return y;
}

double Renderer::first_page_header(InvoiceCopy copy) {
  double y = kTop;
  text(document_title(invoice_.type), kPageWidth / 2, y -= 14, 15, Align::kCenter, true);
  text(copy_mark(copy, services_only_), kPageWidth / 2, y -= 11, 7, Align::kCenter);
  if (const std::string_view endorsed = endorsement(invoice_.supply); !endorsed.empty()) {
    y -= 2;
    for (const ShapedText& line : wrap(endorsed, kContentWidth, 8, "endorsement")) {
      canvas_.draw(line, kPageWidth / 2, y -= 10, 8, Align::kCenter, true);
    }
  }
  y -= 6;
  canvas_.rule(kMargin, y, kRight, y);
  const double top = y;

  const double column_x = 350;
  const double party_width = column_x - kMargin - 14;
  double left = party_block(invoice_.seller, "SUPPLIER", kMargin, top - 2, party_width, "supplier");
  left = party_block(invoice_.buyer, "RECIPIENT", kMargin, left - 8, party_width, "recipient");

  struct Detail {
    std::string label;
    std::string value;
    bool bold = false;
    std::string where;
  };
  std::vector<Detail> details;
  const auto add = [&details](std::string label, std::string value, std::string where,
                              bool bold = false) {
    details.push_back({std::move(label), std::move(value), bold, std::move(where)});
  };
  add(std::string(number_label(invoice_.type)), invoice_.number, "document number", true);
  add("Date", invoice_.date, "document date");
  // A credit or debit note names the invoice it amends (Rule 53(1A)).
  for (const PrecedingInvoice& original : invoice_.preceding) {
    std::string value = original.number;
    if (!original.date.empty()) value += " dated " + original.date;
    add("Original invoice", std::move(value), "original invoice");
  }
  add("Place of supply", state_text(invoice_.place_of_supply_name, invoice_.place_of_supply_code),
      "place of supply");
  add("Reverse charge", invoice_.reverse_charge ? "Yes, tax payable by the recipient" : "No",
      "reverse charge");
  if (invoice_.supply == SupplyKind::kDeemedExport) add("Supply", "Deemed export", "supply");
  if (invoice_.export_facts) {
    const ExportFacts& exported = *invoice_.export_facts;
    if (!exported.country.empty())
      add("Country of destination", exported.country, "country of destination");
    if (!exported.port.empty()) add("Port", exported.port, "port");
    if (!exported.shipping_bill_no.empty() || !exported.shipping_bill_date.empty()) {
      std::string bill = exported.shipping_bill_no;
      if (!exported.shipping_bill_date.empty()) {
        bill += (bill.empty() ? "dated " : " dated ") + exported.shipping_bill_date;
      }
      add("Shipping bill", std::move(bill), "shipping bill");
    }
    if (!exported.currency.empty()) add("Currency", exported.currency, "currency");
  }
  if (invoice_.eway_bill) {
    const EwayBill& bill = *invoice_.eway_bill;
    if (!bill.number.empty()) add("E-way bill no.", bill.number, "e-way bill number");
    if (!bill.date.empty()) add("E-way bill date", bill.date, "e-way bill date");
    if (!bill.valid_until.empty()) add("Valid until", bill.valid_until, "e-way bill validity");
    if (!bill.transporter.empty()) add("Transporter", bill.transporter, "transporter");
    if (!bill.vehicle_no.empty()) add("Vehicle no.", bill.vehicle_no, "vehicle number");
  }
  if (invoice_.portal) {
    add("Ack no.", invoice_.portal->ack_no, "acknowledgement number");
    add("Ack date", invoice_.portal->ack_date, "acknowledgement date");
  }

  // The values start past the widest label.
  double label_width = 0;
  for (const Detail& detail : details) {
    label_width = std::max(label_width, canvas_.width(shape_text(fonts_, detail.label), 8));
  }
  const double value_x = column_x + std::max(78.0, label_width + 8);
  const double value_width = kRight - value_x;
  double right = top - 2;
  for (const Detail& detail : details) {
    right -= 12;
    text(detail.label, column_x, right, 8);
    const std::vector<ShapedText> lines = wrap(detail.value, value_width, 8.5, detail.where);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) right -= 10;
      canvas_.draw(lines[i], value_x, right, 8.5, Align::kLeft, detail.bold);
    }
  }

  if (invoice_.portal) {
    const PortalAnswer& portal = *invoice_.portal;
    if (std::optional<QrMatrix> qr = encode_qr(portal.signed_qr_code)) {
      canvas_.draw_qr(*qr, kRight - kQrSide, right - 4, kQrSide);
      right -= 4 + kQrSide;
    } else if (report_findings_) {
      findings_.push_back("signed QR code: too long for a QR code (" +
                          std::to_string(portal.signed_qr_code.size()) +
                          " bytes), so none is printed");
    }
  }
  // The ship-to and dispatch addresses go under whichever column is shorter.
  const auto extra_block = [&](const TaxParty& party, std::string_view heading,
                               std::string_view where) {
    if (right > left) {
      right = party_block(party, heading, column_x, right - 8, kRight - column_x, where);
    } else {
      left = party_block(party, heading, kMargin, left - 8, party_width, where);
    }
  };
  if (invoice_.ship_to) extra_block(*invoice_.ship_to, "SHIP TO", "ship-to");
  if (invoice_.dispatch_from) {
    extra_block(*invoice_.dispatch_from, "DISPATCH FROM", "dispatch-from");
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

// The widths of a table's columns: every cell but the one that wraps (`wide`)
// measured in each size tried, until the wrapping column keeps at least
// kMinDescriptionWidth points. Cells are shaped once, in the first size.
void size_columns(Table& table, const std::vector<std::vector<ShapedText>>& shaped,
                  std::size_t wide, const PageCanvas& canvas, const Fonts& fonts) {
  std::vector<std::vector<ShapedText>> headings;
  headings.reserve(table.columns.size());
  for (const Column& column : table.columns) {
    std::vector<ShapedText> parts;
    std::string_view heading = column.heading;
    for (std::size_t cut; (cut = heading.find('\n')) != std::string_view::npos;) {
      parts.push_back(shape_text(fonts, heading.substr(0, cut)));
      heading.remove_prefix(cut + 1);
    }
    parts.push_back(shape_text(fonts, heading));
    headings.push_back(std::move(parts));
  }
  for (double size : kTableSizes) {
    table.size = size;
    double used = 0;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (c == wide) continue;
      double widest = 0;
      for (const ShapedText& part : headings[c])
        widest = std::max(widest, canvas.width(part, size));
      for (const auto& row : shaped) widest = std::max(widest, canvas.width(row[c], size));
      table.columns[c].width = widest + 2 * kCellPadding;
      used += table.columns[c].width;
    }
    table.columns[wide].width = kContentWidth - used;
    if (table.columns[wide].width >= kMinDescriptionWidth) break;
  }
}

// Every amount the table prints is measured before the columns are sized,
// so that the widest figure fits and the description takes what is left.
void Renderer::prepare_table() {
  for (const TaxInvoiceLine& line : invoice_.lines) {
    show_intrastate_ = show_intrastate_ || line.cgst_paise != 0 || line.sgst_paise != 0;
    show_igst_ = show_igst_ || line.igst_paise != 0;
    show_cess_ = show_cess_ || line.cess_paise != 0;
    show_other_charges_ = show_other_charges_ || line.other_charges_paise != 0;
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

  std::vector<Column>& columns = lines_.columns;
  columns = {{"#", Align::kRight},
             {"Description", Align::kLeft},
             {"HSN/SAC", Align::kLeft},
             {"Qty", Align::kRight},
             {"Rate", Align::kRight},
             {"Discount", Align::kRight},
             {"Taxable\nvalue", Align::kRight},
             {"GST\nrate", Align::kRight}};
  if (show_intrastate_) {
    columns.push_back({"CGST", Align::kRight});
    columns.push_back({"SGST", Align::kRight});
  }
  if (show_igst_) columns.push_back({"IGST", Align::kRight});
  if (show_cess_) columns.push_back({"Cess", Align::kRight});
  if (show_other_charges_) columns.push_back({"Other\ncharges", Align::kRight});

  // The text of every cell but the description, per line.
  std::vector<std::vector<std::string>> texts;
  texts.reserve(invoice_.lines.size());
  for (const TaxInvoiceLine& line : invoice_.lines) {
    std::vector<std::string> row;
    row.reserve(columns.size());
    row.push_back(line.number);
    row.emplace_back();  // the description is wrapped once the width is known
    row.push_back(line.hsn);
    std::string quantity;
    if (line.has_quantity) {
      quantity = format_thousandths(line.quantity_thousandths);
      if (!line.unit.empty()) quantity += ' ' + line.unit;
    }
    row.push_back(std::move(quantity));
    row.push_back(format_unit_price(line.unit_price_thousandths));
    row.push_back(format_rupees(line.discount_paise));
    row.push_back(format_rupees(line.taxable_value_paise));
    row.push_back(format_thousandths(line.gst_rate_thousandths) + "%");
    if (show_intrastate_) {
      row.push_back(format_rupees(line.cgst_paise));
      row.push_back(format_rupees(line.sgst_paise));
    }
    if (show_igst_) row.push_back(format_rupees(line.igst_paise));
    if (show_cess_) row.push_back(format_rupees(line.cess_paise));
    if (show_other_charges_) row.push_back(format_rupees(line.other_charges_paise));
    texts.push_back(std::move(row));
  }

  std::vector<std::vector<ShapedText>> shaped(texts.size());
  for (std::size_t r = 0; r < texts.size(); ++r) {
    const std::string where = "line " + invoice_.lines[r].number;
    shaped[r].reserve(texts[r].size());
    for (std::size_t c = 0; c < texts[r].size(); ++c) {
      shaped[r].push_back(c == 1 ? ShapedText{} : shape(texts[r][c], where));
    }
  }
  size_columns(lines_, shaped, 1, canvas_, fonts_);

  lines_.rows.clear();
  lines_.rows.reserve(invoice_.lines.size());
  for (std::size_t r = 0; r < invoice_.lines.size(); ++r) {
    std::vector<Cell> row(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c == 1) {
        row[c].lines = wrap(invoice_.lines[r].description, columns[1].width - 2 * kCellPadding,
                            lines_.size, "line " + invoice_.lines[r].number + " description");
      } else {
        row[c].lines.push_back(std::move(shaped[r][c]));
      }
    }
    lines_.rows.push_back(std::move(row));
  }
  lines_.bold.assign(lines_.rows.size(), false);
}

// The taxable value and each tax by HSN or SAC code and rate, in the order
// the lines first name them, as accountants reconcile an invoice with the
// return that reports it.
void Renderer::prepare_summary() {
  struct Group {
    std::string hsn;
    std::int64_t rate = 0;
    std::int64_t taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0;
  };
  std::vector<Group> groups;
  for (const TaxInvoiceLine& line : invoice_.lines) {
    auto found = std::find_if(groups.begin(), groups.end(), [&line](const Group& group) {
      return group.hsn == line.hsn && group.rate == line.gst_rate_thousandths;
    });
    if (found == groups.end()) {
      groups.push_back({line.hsn, line.gst_rate_thousandths});
      found = groups.end() - 1;
    }
    found->taxable = add(found->taxable, line.taxable_value_paise);
    found->cgst = add(found->cgst, line.cgst_paise);
    found->sgst = add(found->sgst, line.sgst_paise);
    found->igst = add(found->igst, line.igst_paise);
    found->cess = add(found->cess, line.cess_paise);
  }
  Group total{"Total"};
  for (const Group& group : groups) {
    total.taxable = add(total.taxable, group.taxable);
    total.cgst = add(total.cgst, group.cgst);
    total.sgst = add(total.sgst, group.sgst);
    total.igst = add(total.igst, group.igst);
    total.cess = add(total.cess, group.cess);
  }

  std::vector<Column>& columns = summary_.columns;
  columns = {
      {"HSN/SAC", Align::kLeft}, {"GST\nrate", Align::kRight}, {"Taxable\nvalue", Align::kRight}};
  if (show_intrastate_) {
    columns.push_back({"CGST", Align::kRight});
    columns.push_back({"SGST", Align::kRight});
  }
  if (show_igst_) columns.push_back({"IGST", Align::kRight});
  if (show_cess_) columns.push_back({"Cess", Align::kRight});
  columns.push_back({"Total\ntax", Align::kRight});

  std::vector<std::vector<ShapedText>> shaped;
  const auto row_of = [&](const Group& group, bool last) {
    std::vector<std::string> row;
    row.push_back(group.hsn);
    row.push_back(last ? std::string() : format_thousandths(group.rate) + "%");
    row.push_back(format_rupees(group.taxable));
    if (show_intrastate_) {
      row.push_back(format_rupees(group.cgst));
      row.push_back(format_rupees(group.sgst));
    }
    if (show_igst_) row.push_back(format_rupees(group.igst));
    if (show_cess_) row.push_back(format_rupees(group.cess));
    row.push_back(format_rupees(tax_of(group.cgst, group.sgst, group.igst, group.cess)));
    std::vector<ShapedText> cells;
    for (const std::string& cell : row) cells.push_back(shape(cell, "HSN summary"));
    shaped.push_back(std::move(cells));
  };
  for (const Group& group : groups) row_of(group, false);
  row_of(total, true);
  // The HSN column takes what is left; it never wraps, so keep it narrow.
  size_columns(summary_, shaped, 0, canvas_, fonts_);
  double slack = 0;
  {
    double widest = 0;
    for (const auto& row : shaped) widest = std::max(widest, canvas_.width(row[0], summary_.size));
    widest = std::max(widest, canvas_.width(shape_text(fonts_, "HSN/SAC"), summary_.size));
    const double wanted = std::max(widest + 2 * kCellPadding, 60.0);
    slack = summary_.columns[0].width - wanted;
    if (slack > 0) summary_.columns[0].width = wanted;
  }
  if (slack > 0) {
    // The figures spread over the room the code column leaves.
    const double share = slack / static_cast<double>(summary_.columns.size() - 1);
    for (std::size_t c = 1; c < summary_.columns.size(); ++c) summary_.columns[c].width += share;
  }
  summary_.rows.clear();
  for (auto& row : shaped) {
    std::vector<Cell> cells(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) cells[c].lines.push_back(std::move(row[c]));
    summary_.rows.push_back(std::move(cells));
  }
  summary_.bold.assign(summary_.rows.size(), false);
  summary_.bold.back() = true;
}

double Renderer::table_heading(const Table& table, double y) {
  const double leading = table.size + 2;
  const double height = 2 * leading + 6;
  canvas_.fill_rect(kMargin, y - height, kContentWidth, height, 0.9);
  double x = kMargin;
  for (const Column& column : table.columns) {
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
      text(part, at, baseline, table.size, column.align, true);
      baseline -= leading;
    }
    x += column.width;
  }
  canvas_.rule(kMargin, y - height, kRight, y - height);
  return y - height;
}

// Draws the heading and the rows from `y`, starting a page (its heading
// again) wherever a row does not fit; returns where the table ends.
double Renderer::table_rows(const Table& table, double y) {
  y = table_heading(table, y);
  const double leading = table.size + 2.5;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    std::size_t line_count = 1;
    for (const Cell& cell : table.rows[r]) line_count = std::max(line_count, cell.lines.size());
    const double height = leading * static_cast<double>(line_count) + 4;
    if (y - height < kBottom) {
      canvas_.new_page();
      y = table_heading(table, continued_header());
    }
    double x = kMargin;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const Column& column = table.columns[c];
      double baseline = y - 2 - table.size;
      for (const ShapedText& line : table.rows[r][c].lines) {
        const double at =
            column.align == Align::kRight ? x + column.width - kCellPadding : x + kCellPadding;
        canvas_.draw(line, at, baseline, table.size, column.align, table.bold[r]);
        baseline -= leading;
      }
      x += column.width;
    }
    y -= height;
    canvas_.rule(kMargin, y, kRight, y, 0.25);
  }
  return y;
}

// The totals, the total in words, reverse charge, payment and the signatory,
// as lines set below one another in two columns: the figures and the
// signatory on the right, the words and the payment on the left.
std::vector<SetLine> Renderer::closing_lines() {
  const TaxInvoiceTotals& totals = invoice_.totals;
  const double label_x = 350;
  std::vector<SetLine> set;
  bool left = false;
  const auto line = [&](ShapedText shaped, double x, double drop, double size, Align align,
                        bool bold) {
    set.push_back({std::move(shaped), x, drop, size, align, bold, left});
  };
  const auto total_row = [&](std::string_view label, std::int64_t paise, bool bold = false,
                             double size = 8.5, bool deducted = false) {
    line(shape(label, {}), label_x, 12, size, Align::kLeft, bold);
    std::string amount = format_rupees(paise);
    // A deduction shows with its sign turned, the most negative amount
    // included, which has no positive counterpart to compute.
    if (deducted) amount = paise < 0 ? amount.substr(1) : "-" + amount;
    line(shape(amount, {}), kRight, 0, size, Align::kRight, bold);
  };
  const auto rule = [&](double from, double to, double drop) {
    set.push_back({ShapedText{}, from, drop, 0, Align::kLeft, false, left, to});
  };
  const std::int64_t tax =
      tax_of(totals.cgst_paise, totals.sgst_paise, totals.igst_paise, totals.cess_paise);
  // On reverse charge the document's total may leave the tax out, as the
  // recipient pays it to the government; the tax is then set apart below
  // the total, so that the parts above still add up to it.
  const std::int64_t without_tax =
      add(subtract(add(add(totals.taxable_value_paise, totals.line_other_charges_paise),
                       totals.other_charges_paise),
                   totals.discount_paise),
          totals.round_off_paise);
  const bool tax_apart = invoice_.reverse_charge && tax != 0 && totals.total_paise == without_tax;
  const auto tax_rows = [&] {
    if (show_intrastate_) {
      total_row("CGST", totals.cgst_paise);
      total_row("SGST", totals.sgst_paise);
    }
    if (show_igst_) total_row("IGST", totals.igst_paise);
    if (show_cess_) total_row("Cess", totals.cess_paise);
  };
  total_row("Taxable value", totals.taxable_value_paise);
  if (!tax_apart) tax_rows();
  // Every part of the total is printed, so that the parts add up to it.
  if (totals.line_other_charges_paise != 0) {
    total_row("Other charges on lines", totals.line_other_charges_paise);
  }
  if (totals.other_charges_paise != 0) total_row("Other charges", totals.other_charges_paise);
  if (totals.discount_paise != 0) {
    total_row("Discount", totals.discount_paise, false, 8.5, true);
  }
  total_row("Round-off", totals.round_off_paise);
  rule(label_x, kRight, 5);
  if (tax_apart) {
    total_row("Payable to the supplier", totals.total_paise, true, 10.5);
    line(shape("Tax payable by the recipient on reverse charge", {}), label_x, 16, 7.5,
         Align::kLeft, true);
    tax_rows();
  } else {
    total_row("Total", totals.total_paise, true, 10.5);
    if (invoice_.reverse_charge) {
      // The recipient pays the tax to the government, so the supplier is
      // owed the total without it.
      total_row("Tax payable on reverse charge", tax, false, 8.5, true);
      total_row("Payable to the supplier", subtract(totals.total_paise, tax), true, 9.5);
    }
  }
  bool first = true;
  for (ShapedText& name :
       wrap("For " + invoice_.seller.name, kRight - label_x, 8.5, "supplier name")) {
    line(std::move(name), kRight, first ? 22 : 10.5, 8.5, Align::kRight, true);
    first = false;
  }
  rule(kRight - 160, kRight, 38);
  line(shape("Authorised signatory", {}), kRight - 80, 10, 8, Align::kCenter, false);

  left = true;
  const double words_width = label_x - kMargin - 20;
  line(shape("Total in words", {}), kMargin, 12, 7.5, Align::kLeft, true);
  for (ShapedText& words :
       wrap(rupees_in_words(totals.total_paise), words_width, 8.5, "total in words")) {
    line(std::move(words), kMargin, 11, 8.5, Align::kLeft, false);
  }
  if (invoice_.reverse_charge) {
    bool opening = true;
    for (ShapedText& said :
         wrap("Tax on this supply is payable by the recipient on reverse charge, and is not "
              "payable to the supplier.",
              words_width, 7.5, {})) {
      line(std::move(said), kMargin, opening ? 14 : 9.5, 7.5, Align::kLeft, false);
      opening = false;
    }
  }
  if (invoice_.payment) {
    const PaymentFacts& pay = *invoice_.payment;
    line(shape("Payment", {}), kMargin, 16, 7.5, Align::kLeft, true);
    const auto fact = [&](std::string_view label, const std::string& value,
                          std::string_view where) {
      if (value.empty()) return;
      for (ShapedText& shaped : wrap(std::string(label) + ": " + value, words_width, 8, where)) {
        line(std::move(shaped), kMargin, 10, 8, Align::kLeft, false);
      }
    };
    fact("Payee", pay.payee, "payee");
    fact("Account", pay.account, "bank account");
    fact("IFSC", pay.ifsc, "IFSC");
    fact("Mode", pay.mode, "payment mode");
    fact("Terms", pay.terms, "payment terms");
    fact("Credit days", pay.credit_days, "credit days");
    if (pay.due_paise) fact("Amount due", format_rupees(*pay.due_paise), "amount due");
  }
  return set;
}

void Renderer::render_copy(InvoiceCopy copy) {
  canvas_.new_page();
  double y = first_page_header(copy);
  // Measured once, after the first header, so that findings come in the
  // order of the page.
  if (lines_.columns.empty()) {
    prepare_table();
    prepare_summary();
  }
  y = table_rows(lines_, y);
  if (!invoice_.lines.empty()) {
    // The summary's caption and its heading stay with its first row.
    const double first_row = 2 * (summary_.size + 2) + 6 + summary_.size + 6.5;
    if (y - 16 - first_row < kBottom) {
      canvas_.new_page();
      y = continued_header();
    }
    text("HSN/SAC summary", kMargin, y -= 12, 8, Align::kLeft, true);
    y = table_rows(summary_, y - 4);
  }

  const std::vector<SetLine> set = closing_lines();
  double right_depth = 4, left_depth = 4;
  for (const SetLine& line : set) (line.left ? left_depth : right_depth) += line.drop;
  // The signatory's name reaches below its baseline.
  if (y - std::max(left_depth, right_depth) - 6 < kBottom) {
    canvas_.new_page();
    y = continued_header();
  }
  const double top = y - 4;
  double right = top, left = top;
  for (const SetLine& line : set) {
    double& row = line.left ? left : right;
    row -= line.drop;
    if (line.rule_to > 0) {
      canvas_.rule(line.x, row, line.rule_to, row);
    } else {
      canvas_.draw(line.text, line.x, row, line.size, line.align, line.bold);
    }
  }
}

RenderedTaxInvoice Renderer::render() {
  // An invoice that asks for no copy still prints its original.
  const std::vector<InvoiceCopy> copies =
      invoice_.copies.empty() ? std::vector<InvoiceCopy>{InvoiceCopy::kOriginal} : invoice_.copies;
  // Each copy numbers its own pages.
  std::vector<std::size_t> starts;
  for (InvoiceCopy copy : copies) {
    starts.push_back(canvas_.page_count());
    render_copy(copy);
    report_findings_ = false;
  }
  starts.push_back(canvas_.page_count());

  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const std::size_t count = starts[k + 1] - starts[k];
    for (std::size_t i = 0; i < count; ++i) {
      canvas_.switch_to_page(starts[k] + i);
      std::string footer(number_label(invoice_.type));
      footer += ' ';
      footer += invoice_.number;
      footer += "  |  ";
      footer += invoice_.date;
      if (copies.size() > 1 || copies[k] != InvoiceCopy::kOriginal) {
        footer += "  |  ";
        footer += copy_mark(copies[k], services_only_);
      }
      text(footer, kMargin, kFooterBaseline, 7);
      text("Page " + std::to_string(i + 1) + " of " + std::to_string(count), kRight,
           kFooterBaseline, 7, Align::kRight);
    }
  }

  canvas_.end_text();

  RenderedTaxInvoice rendered;
  rendered.pages = static_cast<int>(canvas_.page_count());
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
