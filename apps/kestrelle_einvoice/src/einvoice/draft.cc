/*
 * Turns a facts object, a JSON text with plain member names, into a draft Document.
 * FactsReader::read copies the text into a padded buffer and walks it with simdjson's on-demand
 * parser. FactsWalk matches each key against the list a part's describe gives, reads texts and
 * decimal numbers into the Facts structs, and records findings for unknown, repeated, mistyped or
 * over-precise members. On any parse error those findings are dropped and find_syntax_error
 * locates the fault instead. Only a successful read runs draft_document, which copies the facts
 * into the Document and derives state codes, place of supply, supply type, document type, date
 * form and the service flag. The same describe lists also drive facts_json_schema.
 */
#include "einvoice/draft.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/json_writer.h"
#include "einvoice/date.h"
#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/json_types.h"
#include "einvoice/syntax.h"
#include "einvoice/text_rules.h"

using base::JsonStrings;
using base::JsonWriter;

namespace einvoice {
namespace {

namespace od = simdjson::ondemand;

using Choices = std::span<const std::string_view>;

// What the facts say of one member: whether it must be given, what it means
// (naming the document member it fills, for a reader of the findings), the
// decimals of a number, and the values a text may take.
struct Fact {
  // required puts the member in the schema's required array. decimals is the scale parse_decimal
  // reads a number at, and 0 makes the schema type integer. choices become the schema's enum.
  bool required = false;
  std::string_view description;
  int decimals = 0;
  Choices choices{};
};

// Inside the parts, a member named given hides these functions, which is why their describe calls
// write einvoice::given.
constexpr Fact given(std::string_view description, Choices choices = {}) {
  return Fact{true, description, 0, choices};
}
constexpr Fact optional(std::string_view description, Choices choices = {}) {
  return Fact{false, description, 0, choices};
}
constexpr Fact amount(bool required, int decimals, std::string_view description) {
  return Fact{required, description, decimals, {}};
}

inline constexpr std::string_view kFactSupplyTypes[] = {"B2B",   "SEZWP",  "SEZWOP",
                                                        "EXPWP", "EXPWOP", "DEXP"};

struct PartyFacts {
  PartyFacts() = default;
  // Only the buyer is built with true. It changes the GSTIN and PIN descriptions, makes the PIN
  // optional and adds place_of_supply.
  explicit PartyFacts(bool is_buyer) : buyer(is_buyer) {}
  bool buyer = false;
  Text gstin, legal_name, trade_name, address, address2, location, state_code, place_of_supply,
      phone, email;
  Number pin;
  // Set by read_part once the member is an object, even an empty one.
  bool given = false;

  // Every visitor is handed the members in this order. The position of a call is the member's bit
  // in read_object's duplicate check, its place in the schema's properties, and its place in the
  // names a finding lists.
  template <typename V>
  void describe(V& v) {
    if (buyer) {
      v.text("gstin", gstin,
             einvoice::given("The buyer's 15-character GSTIN, or URP for an unregistered buyer "
                             "outside India (an export) (BuyerDtls.Gstin)"));
    } else {
      v.text("gstin", gstin, einvoice::given("The seller's 15-character GSTIN (SellerDtls.Gstin)"));
    }
    v.text("legal_name", legal_name,
           einvoice::given("The legal name as registered, 3 to 100 characters (LglNm)"));
    v.text("trade_name", trade_name, optional("The trade name, if it differs (TrdNm)"));
    v.text("address", address,
           einvoice::given("The building, street and area, 1 to 100 characters (Addr1)"));
    v.text("address2", address2, optional("A second address line (Addr2)"));
    v.text("location", location,
           einvoice::given("The city, town or village, 3 to 50 characters (Loc)"));
    // Required for the seller only; a URP buyer left without one gets 999999 in draft_party.
    v.number("pin", pin,
             amount(!buyer, 0,
                    buyer ? "The six-digit PIN; 999999, the PIN of a place outside India, when "
                            "left out for a buyer with URP (Pin)"
                          : "The six-digit PIN (Pin)"));
    v.text("state_code", state_code,
           optional("The two-digit state code of the state master; left out, it is the GSTIN's "
                    "first two digits, and 96 (outside India) for a buyer with URP (Stcd)"));
    if (buyer) {
      v.text("place_of_supply", place_of_supply,
             optional("The state code of the place of supply; left out, it is the buyer's state "
                      "(Pos)"));
    }
    v.text("phone", phone, optional("A phone number, 6 to 12 digits (Ph)"));
    v.text("email", email, optional("An e-mail address (Em)"));
  }
};

struct DocumentFacts {
  Text type, number, date;
  bool given = false;

  template <typename V>
  void describe(V& v) {
    v.text("type", type,
           optional("INV for a tax invoice, CRN for a credit note, DBN for a debit note; INV when "
                    "left out (DocDtls.Typ)",
                    kDocumentTypes));
    v.text("number", number,
           einvoice::given("The document number: up to 16 characters, a letter or 1-9 first, "
                           "then letters, digits, / and - (DocDtls.No)"));
    v.text("date", date,
           einvoice::given("The document's date, dd/mm/yyyy or yyyy-mm-dd (DocDtls.Dt)"));
  }
};

struct LineFacts {
  Text description, hsn, is_service, unit;
  Number quantity, unit_price, gst_rate, discount, cess_rate, cess_non_advol_amount;
  bool given = true;

  template <typename V>
  void describe(V& v) {
    v.text("description", description,
           einvoice::given("What is supplied, 3 to 300 characters (PrdDesc)"));
    v.text("hsn", hsn,
           einvoice::given("The HSN code of goods or the SAC of a service, 4 to 8 digits (HsnCd)"));
    v.text("is_service", is_service,
           optional("Y for a service, N for goods; left out, Y for a SAC (an HSN code of chapter "
                    "99) and N otherwise (IsServc)",
                    kYesNo));
    // kFineDecimals and kMoneyDecimals set how many decimals parse_decimal accepts before the
    // number is refused.
    v.number("quantity", quantity,
             amount(true, kFineDecimals, "The quantity, up to 3 decimals (Qty)"));
    v.text("unit", unit,
           optional("The unit quantity code of the portal's unit master, such as NOS, KGS, MTR "
                    "or OTH (Unit)"));
    v.number("unit_price", unit_price,
             amount(true, kFineDecimals,
                    "The price of one unit in rupees before tax, up to 3 decimals (UnitPrice)"));
    v.number("gst_rate", gst_rate,
             amount(true, kFineDecimals,
                    "The GST rate in per cent, one the portal accepts (0, 0.1, 0.25, 1, 1.5, 3, "
                    "5, 6, 7.5, 12, 18, 28 or 40); IGST or CGST and SGST follow from the states "
                    "(GstRt)"));
    v.number("discount", discount,
             amount(false, kMoneyDecimals,
                    "The discount on the line in rupees, up to 2 decimals (Discount)"));
    v.number("cess_rate", cess_rate,
             amount(false, kFineDecimals, "The compensation cess rate in per cent (CesRt)"));
    v.number("cess_non_advol_amount", cess_non_advol_amount,
             amount(false, kMoneyDecimals,
                    "The compensation cess charged by quantity, in rupees (CesNonAdvlAmt)"));
  }
};

struct Facts {
  // Default-constructed facts, as facts_json_schema uses, already carry a buyer, so the schema
  // shows the buyer's own members.
  PartyFacts seller, buyer{true};
  DocumentFacts document;
  Text supply_type, reverse_charge, igst_on_intra;
  std::vector<LineFacts> lines;
  bool lines_given = false;

  template <typename V>
  void describe(V& v) {
    v.object("seller", seller, given("The supplier (SellerDtls)"));
    v.object("buyer", buyer, given("The recipient (BuyerDtls)"));
    v.object("document", document, given("The document's type, number and date (DocDtls)"));
    v.text("supply_type", supply_type,
           optional("B2B, SEZWP or SEZWOP (to an SEZ with or without payment of IGST), EXPWP or "
                    "EXPWOP (an export with or without payment of IGST) or DEXP (a deemed "
                    "export); B2B when left out for a buyer with a GSTIN, and to be given for a "
                    "buyer with URP (TranDtls.SupTyp)",
                    kFactSupplyTypes));
    v.text("reverse_charge", reverse_charge,
           optional("Y when the buyer pays the tax on reverse charge (TranDtls.RegRev)", kYesNo));
    v.text("igst_on_intra", igst_on_intra,
           optional("Y for a supply within a state that carries IGST all the same, as section "
                    "7(5)(b) of the IGST Act has it (TranDtls.IgstOnIntra)",
                    kYesNo));
    v.lines("lines", lines, lines_given,
            given("The lines of the document, 1 to 1000, in order (ItemList)"));
  }
};

// The cap FactsWalk keeps when reading lines, and the schema's maxItems.
inline constexpr std::size_t kMaxLines = 1000;

// Reads the facts' members off their JSON text, each through the list its
// part's describe gives.
class FactsWalk {
 public:
  explicit FactsWalk(std::vector<Finding>& findings) : findings_(findings) {}

  // The first error from simdjson. Every step returns as soon as it is set, and read then reports
  // the text as unreadable.
  simdjson::error_code error = simdjson::SUCCESS;
  // A value was passed over unread (a member the facts do not have, or one of
  // the wrong type), so its text is yet to be found JSON.
  bool passed_over = false;

  template <typename Part>
  void read_object(od::object& object, Part& part, const std::string& path) {
    // One bit per member position from describe. Every part here lists fewer than 64 members, so
    // the shift fits.
    std::uint64_t seen = 0;
    for (auto field_result : object) {
      od::field field;
      std::string_view key;
      if ((error = std::move(field_result).get(field)) || (error = field.unescaped_key().get(key)))
        return;
      od::value value = field.value();
      // The Match visitor goes through the part's list and reads the value into the member whose
      // name equals key. It leaves found at that member's position, or at -1 when no name matches.
      Match match{*this, key, value, path};
      part.describe(match);
      if (error) return;
      // An unknown key: its value is never read, so passed_over asks for a full syntax check
      // later, and the loop moves on.
      if (match.found < 0) {
        NameList names;
        part.describe(names);
        passed_over = true;
        add(at(path, key), Severity::error,
            quoted_text(key) + " is not one of the members here: " + names.listed);
        continue;
      }
      const std::uint64_t bit = std::uint64_t{1} << match.found;
      // A repeat is read again over the first, so the later value wins. The finding is recorded
      // all the same.
      if (seen & bit) {
        add(at(path, key), Severity::error,
            quoted_text(key) + " is given twice; only the last one is kept");
      }
      seen |= bit;
    }
  }

  void read_text(od::value& value, Text& field, const std::string& path) {
    if (!type_is(value, od::json_type::string, path)) return;
    std::string_view text;
    if ((error = value.get_string().get(text))) return;
    // Copied, because the view points into the parser's buffer, which later parsing reuses.
    field.value.assign(text);
    field.given = true;
  }

  void read_number(od::value& value, Number& field, const Fact& fact, const std::string& path) {
    if (!type_is(value, od::json_type::number, path)) return;
    // raw_json_token can carry the whitespace that follows the number, which parse_decimal must
    // not see.
    const std::string_view token = trim_trailing_space(value.raw_json_token());
    // With decimals 2, the token 12.345 gives the finding "12.345 has more than 2 decimals" and
    // leaves the field unset. not_a_number instead fails the whole read as a syntax error.
    const ParsedNumber number = parse_decimal(token, fact.decimals);
    if (number.problem == NumberProblem::not_a_number) {
      error = simdjson::NUMBER_ERROR;
    } else if (number.problem == NumberProblem::none) {
      field = Number{number.value, true};
    } else {
      // More decimals than the document member takes would be rounded away
      // unseen, so they are refused, as the portal refuses them.
      add(path, Severity::error,
          std::string(token) + (number.problem == NumberProblem::too_large
                                    ? std::string(" is too large")
                                    : " has more than " + std::to_string(fact.decimals) +
                                          (fact.decimals == 1 ? " decimal" : " decimals")));
    }
  }

  template <typename Part>
  void read_part(od::value& value, Part& part, const std::string& path) {
    if (!type_is(value, od::json_type::object, path)) return;
    od::object object;
    if ((error = value.get_object().get(object))) return;
    // Marked before the members are read, so {} counts as given with every member absent.
    part.given = true;
    read_object(object, part, path);
  }

  void read_lines(od::value& value, std::vector<LineFacts>& lines, bool& given,
                  const std::string& path) {
    if (!type_is(value, od::json_type::array, path)) return;
    od::array array;
    if ((error = value.get_array().get(array))) return;
    // A repeated lines member replaces the earlier array instead of adding to it.
    lines.clear();
    given = true;
    for (auto element : array) {
      od::value item;
      if ((error = std::move(element).get(item))) return;
      // Lines are named by index: lines[0], lines[1], and so on.
      const std::string line_path = path + "[" + std::to_string(lines.size()) + "]";
      // The 1001st element is reported at lines[1000] and reading stops there; the first thousand
      // lines are kept.
      if (lines.size() == kMaxLines) {
        add(line_path, Severity::error,
            "a document has at most " + std::to_string(kMaxLines) +
                " lines; the rest are left out");
        return;
      }
      lines.emplace_back();
      read_part(item, lines.back(), line_path);
      if (error) return;
    }
  }

  void add(std::string path, Severity severity, std::string message) {
    // A member named "" at the top has no path of its own: it is the facts'.
    if (path.empty()) path = "$";
    findings_.push_back(Finding{std::move(path), severity, 0, std::move(message)});
  }

 private:
  // Finds the member named `key` in a part's list and reads it.
  struct Match {
    FactsWalk& walk;
    std::string_view key;
    od::value& value;
    const std::string& path;
    int index = 0, found = -1;

    // Called once per member, in describe order. index counts the calls, so found is the position
    // of the first name equal to key.
    bool here(std::string_view name) {
      const bool match = found < 0 && name == key;
      if (match) found = index;
      ++index;
      return match;
    }
    void text(std::string_view name, Text& field, const Fact&) {
      if (here(name)) walk.read_text(value, field, at(path, name));
    }
    void number(std::string_view name, Number& field, const Fact& fact) {
      if (here(name)) walk.read_number(value, field, fact, at(path, name));
    }
    template <typename Part>
    void object(std::string_view name, Part& part, const Fact&) {
      if (here(name)) walk.read_part(value, part, at(path, name));
    }
    void lines(std::string_view name, std::vector<LineFacts>& lines, bool& given, const Fact&) {
      if (here(name)) walk.read_lines(value, lines, given, at(path, name));
    }
  };

  // The members of a part, for the finding about one it lacks.
  struct NameList {
    std::string listed;
    void name(std::string_view name) {
      if (!listed.empty()) listed += ", ";
      listed += name;
    }
    void text(std::string_view member, Text&, const Fact&) { name(member); }
    void number(std::string_view member, Number&, const Fact&) { name(member); }
    template <typename Part>
    void object(std::string_view member, Part&, const Fact&) {
      name(member);
    }
    void lines(std::string_view member, std::vector<LineFacts>&, bool&, const Fact&) {
      name(member);
    }
  };

  // at("seller", "pin") gives seller.pin, and at("", "seller") gives seller, so top-level members
  // have no leading dot.
  static std::string at(const std::string& path, std::string_view name) {
    std::string joined = path;
    if (!joined.empty()) joined += '.';
    joined += name;
    return joined;
  }

  // Whether `value` has the JSON type the member takes; a null is an absent
  // member, as the portal reads one.
  bool type_is(od::value& value, od::json_type wanted, const std::string& path) {
    od::json_type type;
    if ((error = value.type().get(type))) return false;
    if (type == wanted) return true;
    // A null is confirmed and the field keeps its unset value. The key was still matched, so a
    // repeat is still reported.
    if (type == od::json_type::null) {
      error = confirm_null(value);
      return false;
    }
    // The mistyped value is left unread, hence passed_over.
    passed_over = true;
    add(path, Severity::error,
        std::string("is ") + json_type_name(type) + ", not " + json_type_name(wanted));
    return false;
  }

  std::vector<Finding>& findings_;
};

void set(Text& field, std::string value) {
  field.value = std::move(value);
  field.given = true;
}

// `given` when the facts give it, and `derived` otherwise (nothing when that
// is empty).
void set_or_derive(Text& field, const Text& given, std::string derived) {
  if (given.given) {
    field = given;
  } else if (!derived.empty()) {
    set(field, std::move(derived));
  }
}

bool is_urp(const PartyFacts& party) { return party.gstin.given && party.gstin.value == "URP"; }

// The state a GSTIN names in its first two digits; a code outside the state
// master is kept, for the check to name.
std::string gstin_state(const PartyFacts& party) {
  // A GSTIN starting 27 gives 27. Fewer than two leading digits give an empty text, so
  // set_or_derive leaves the state code unset.
  const std::string& gstin = party.gstin.value;
  if (!party.gstin.given || gstin.size() < 2 || gstin[0] < '0' || gstin[0] > '9' ||
      gstin[1] < '0' || gstin[1] > '9') {
    return {};
  }
  return gstin.substr(0, 2);
}

// A place outside India: the state code and PIN the portal gives a buyer
// abroad.
constexpr std::string_view kAbroad = "96";
constexpr std::int64_t kPinAbroad = 999999;

void draft_party(const PartyFacts& facts, Party& party) {
  party.given = facts.given;
  party.gstin = facts.gstin;
  party.legal_name = facts.legal_name;
  party.trade_name = facts.trade_name;
  party.address1 = facts.address;
  party.address2 = facts.address2;
  party.location = facts.location;
  party.pin = facts.pin;
  party.phone = facts.phone;
  party.email = facts.email;
  // Only a buyer with URP is abroad. A seller with URP gets no state code, because U is not a
  // digit.
  const bool abroad = facts.buyer && is_urp(facts);
  set_or_derive(party.state_code, facts.state_code,
                abroad ? std::string(kAbroad) : gstin_state(facts));
  // A given PIN is kept, even for a URP buyer.
  if (abroad && !party.pin.given) party.pin = Number{kPinAbroad, true};
}

// The date as the document writes it: dd/mm/yyyy, from yyyy-mm-dd too.
Text document_date(const Text& given) {
  if (!given.given) return given;
  // An ISO date is rewritten to dd/mm/yyyy; any other text, valid or not, is kept as given.
  if (const std::optional<CivilDate> iso = parse_iso_date(given.value)) {
    return Text{format_document_date(*iso), true};
  }
  return given;
}

// Goods and services are told apart by their code: services are classified
// under chapter 99 (the SAC), goods under chapters 01 to 98 (HSN).
std::string service_of(const Text& hsn) {
  if (!hsn.given) return {};
  // A given code starting 99, such as 9983, gives Y, and 7411 gives N. An absent code gives an
  // empty text, so is_service stays unset.
  return hsn.value.starts_with("99") ? "Y" : "N";
}

void draft_document(const Facts& facts, Document& doc, std::vector<Finding>& findings) {
  set(doc.version, "1.1");
  TransactionDetails& transaction = doc.transaction;
  transaction.given = true;
  set(transaction.tax_scheme, "GST");
  // An unregistered buyer is one abroad, and an export may go with or without
  // payment of IGST (under bond or a letter of undertaking): the tax depends
  // on which, so it is the seller's to say, never guessed.
  if (facts.supply_type.given) {
    transaction.supply_type = facts.supply_type;
  } else if (is_urp(facts.buyer)) {
    // The only finding drafting adds; the supply type is left unset.
    findings.push_back(Finding{"supply_type", Severity::error, 0,
                               "a buyer with URP is outside India: give EXPWP (an export with "
                               "payment of IGST) or EXPWOP (under bond or a letter of "
                               "undertaking)"});
  } else {
    set(transaction.supply_type, "B2B");
  }
  transaction.reverse_charge = facts.reverse_charge;
  transaction.igst_on_intra = facts.igst_on_intra;

  DocumentDetails& details = doc.document;
  details.given = facts.document.given;
  // INV is derived only when the document object was given, so an absent DocDtls stays wholly
  // absent.
  set_or_derive(details.type, facts.document.type, facts.document.given ? "INV" : "");
  details.number = facts.document.number;
  details.date = document_date(facts.document.date);

  draft_party(facts.seller, doc.seller);
  draft_party(facts.buyer, doc.buyer);
  // Must follow draft_party for the buyer, because place of supply falls back on the state code
  // derived there: given, taken from the GSTIN, or 96.
  set_or_derive(doc.buyer.place_of_supply, facts.buyer.place_of_supply,
                doc.buyer.state_code.given ? doc.buyer.state_code.value : std::string());

  doc.items_given = facts.lines_given;
  // Items follow the lines in order. Their serial numbers come from the position, 1, 2 and so on,
  // because the facts carry none.
  doc.items.resize(facts.lines.size());
  for (std::size_t i = 0; i < facts.lines.size(); ++i) {
    const LineFacts& line = facts.lines[i];
    Item& item = doc.items[i];
    set(item.serial_no, std::to_string(i + 1));
    item.description = line.description;
    // A left-out is_service follows from the line's HSN code.
    set_or_derive(item.is_service, line.is_service, service_of(line.hsn));
    item.hsn = line.hsn;
    item.quantity = line.quantity;
    item.unit = line.unit;
    item.unit_price = line.unit_price;
    item.discount = line.discount;
    item.gst_rate = line.gst_rate;
    item.cess_rate = line.cess_rate;
    item.cess_non_advol_amount = line.cess_non_advol_amount;
  }
}

// The JSON Schema of a part: its members in their order, the required ones
// listed, and no others allowed.
class FactsSchema {
 public:
  explicit FactsSchema(std::string& out) : json_(out) {}

  // Part is taken by value so that a temporary such as Facts{} can be passed, because describe
  // needs a non-const part.
  template <typename Part>
  void write(Part part, std::string_view description = {}) {
    json_.begin_object().key("type").string("object");
    if (!description.empty()) json_.key("description").string(description);
    json_.key("properties").begin_object();
    // Two passes over the same list: the first writes the properties, then RequiredList names the
    // required ones.
    part.describe(*this);
    json_.end_object().key("required").begin_array();
    RequiredList required{json_};
    part.describe(required);
    json_.end_array().key("additionalProperties").boolean(false).end_object();
  }

  void text(std::string_view name, Text&, const Fact& fact) {
    json_.key(name).begin_object().key("type").string("string");
    if (!fact.choices.empty()) {
      json_.key("enum").begin_array();
      for (std::string_view choice : fact.choices) json_.string(choice);
      json_.end_array();
    }
    json_.key("description").string(fact.description).end_object();
  }
  void number(std::string_view name, Number&, const Fact& fact) {
    // A number with 0 decimals, the PIN, is an integer in the schema; every number has a minimum
    // of 0.
    json_.key(name).begin_object().key("type").string(fact.decimals == 0 ? "integer" : "number");
    json_.key("minimum").integer(0).key("description").string(fact.description).end_object();
  }
  template <typename Part>
  void object(std::string_view name, Part& part, const Fact& fact) {
    std::string nested;
    // A nested part writes its own complete object, with its description, into a separate string,
    // which is spliced in raw after the key.
    FactsSchema(nested).write(part, fact.description);
    json_.key(name).raw(nested);
  }
  void lines(std::string_view name, std::vector<LineFacts>&, bool&, const Fact& fact) {
    std::string line;
    // A fresh LineFacts describes the items, because the vector has no element to take.
    FactsSchema(line).write(LineFacts{});
    json_.key(name).begin_object().key("type").string("array");
    json_.key("description").string(fact.description).key("items").raw(line);
    json_.key("minItems").integer(1).key("maxItems").integer(kMaxLines).end_object();
  }

 private:
  struct RequiredList {
    JsonWriter& json;
    void name(std::string_view member, const Fact& fact) {
      if (fact.required) json.string(member);
    }
    void text(std::string_view member, Text&, const Fact& fact) { name(member, fact); }
    void number(std::string_view member, Number&, const Fact& fact) { name(member, fact); }
    template <typename Part>
    void object(std::string_view member, Part&, const Fact& fact) {
      name(member, fact);
    }
    void lines(std::string_view member, std::vector<LineFacts>&, bool&, const Fact& fact) {
      name(member, fact);
    }
  };

  JsonWriter json_;
};

bool all_space(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

struct FactsReader::State {
  // The parser is sized once for 64 KiB and a depth of kMaxNesting + 1; failure throws bad_alloc.
  State() {
    if (parser.allocate(64 * 1024, kMaxNesting + 1) != simdjson::SUCCESS) throw std::bad_alloc();
  }
  od::parser parser;
  simdjson::padded_string buffer;
};

FactsReader::FactsReader() : state_(std::make_unique<State>()) {}
FactsReader::~FactsReader() = default;

bool FactsReader::read(std::string_view text, Document& doc, std::vector<Finding>& findings) {
  // Cleared first, so every failed read leaves an empty document.
  clear(doc);
  const auto root = [&](std::string message) {
    findings.push_back(Finding{"$", Severity::error, 0, std::move(message)});
  };
  if (all_space(text)) {
    root("the facts are empty");
    return false;
  }
  State& state = *state_;
  // The buffer only grows and is reused across reads. A longer text replaces it with one of
  // text.size() plus SIMDJSON_PADDING bytes.
  if (state.buffer.size() < text.size()) state.buffer = simdjson::padded_string(text.size());
  std::memcpy(state.buffer.data(), text.data(), text.size());
  // Spaces fill the padding that simdjson may read past the end of the text.
  std::memset(state.buffer.data() + text.size(), ' ', simdjson::SIMDJSON_PADDING);
  // The capacity counts the padding, which padded_string keeps outside its size.
  const simdjson::padded_string_view input(state.buffer.data(), text.size(),
                                           state.buffer.size() + simdjson::SIMDJSON_PADDING);

  // Findings the walk adds are dropped again if the text turns out unreadable, so only the syntax
  // finding remains.
  const std::size_t findings_before = findings.size();
  FactsWalk walk(findings);
  Facts facts;
  od::document json;
  od::json_type type{};
  walk.error = state.parser.iterate(input).get(json);
  if (!walk.error) walk.error = json.type().get(type);
  // A root that is not an object: valid JSON gets a finding naming its type, and anything else
  // falls through as a syntax error.
  if (!walk.error && type != od::json_type::object) {
    if (!find_syntax_error(text)) {
      root(std::string("the facts are ") + json_type_name(type) + "; they are a JSON object");
      return false;
    }
    walk.error = simdjson::TAPE_ERROR;
  }
  if (!walk.error) {
    od::object object;
    walk.error = json.get_object().get(object);
    if (!walk.error) walk.read_object(object, facts, std::string());
    // After the object, the location must be past the end; any further value, as in {}{}, is
    // trailing content.
    if (!walk.error && !json.current_location().error()) walk.error = simdjson::TRAILING_CONTENT;
  }
  // A value passed over was not read, so a fault in its text is looked for
  // once, by the slow reading that locates faults.
  if (!walk.error && walk.passed_over && find_syntax_error(text)) {
    walk.error = simdjson::TAPE_ERROR;
  }
  if (walk.error) {
    findings.resize(findings_before);
    // The slow reader places the fault. If it finds none, simdjson's own message is given instead.
    const std::optional<SyntaxError> fault = find_syntax_error(text);
    if (!fault) {
      root(std::string("the facts could not be read: ") + simdjson::error_message(walk.error));
      return false;
    }
    // The byte offset becomes a line and column for the finding.
    const TextPosition position = position_of(text, fault->offset);
    root("not JSON: " + fault->message + " at line " + std::to_string(position.line) + ", column " +
         std::to_string(position.column));
    return false;
  }
  // read returns true once the text is read, even when the walk or drafting recorded findings; the
  // caller weighs them.
  draft_document(facts, doc, findings);
  return true;
}

// The schema comes from default facts, whose buyer is already marked as one.
std::string facts_json_schema() {
  std::string schema;
  FactsSchema(schema).write(Facts{});
  return schema;
}

}  // namespace einvoice
