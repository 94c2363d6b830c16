/*
 * Checks the optional blocks a document carries (payment, references, additional documents, and
 * each item's batch and attributes), then the e-way bill details. Each block is re-parsed from the
 * raw JSON text the reader kept and walked against constexpr tables of member rules. BlockChecker
 * keeps one path string that every nested step extends and cuts back to a mark, so findings carry
 * paths such as RefDtls.PrecDocDtls[0].InvNo. The e-way bill rules instead work on the
 * already-read EwayBillDetails, and they only warn. The IRN is still issued when those rules fail.
 */
#include "einvoice/blocks.h"

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "einvoice/date.h"
#include "einvoice/decimal.h"
#include "einvoice/json_text.h"
#include "einvoice/json_types.h"
#include "einvoice/text_rules.h"

namespace einvoice {
namespace {

namespace od = simdjson::ondemand;

// The kind picks both the JSON type a member must have (json_type_of) and its check. text, date
// and document_no go through text(), money and days through number(), and object and array recurse
// into `block`.
enum class Kind : std::uint8_t {
  text,         // the schema's text pattern ^([^\"])*$, and no backslash
  date,         // dd/mm/yyyy, a calendar date
  document_no,  // the preceding document's number, as DocDtls.No is written
  money,        // 0 to 99999999999999.99, two decimals
  days,         // a whole number of days, 0 to 9999
  object,       // a block of `members`
  array,        // an array of blocks of `members`
};

struct Block;

// min_length and max_length count characters as characters() counts them, and apply only to the
// text-like kinds; they stay 0 elsewhere.
struct MemberRule {
  std::string_view name;
  Kind kind;
  std::uint16_t min_length = 0, max_length = 0;
  bool required = false;
  const Block* block = nullptr;  // for object and array
};

// A view over one constexpr rule array. object() marks the members it has seen in a 64-bit mask,
// so a block may hold at most 64 members; the largest here has 11.
struct Block {
  const MemberRule* members;
  std::size_t count;
};

// Takes the count from the array's own size, so count always matches the members.
template <std::size_t N>
constexpr Block block_of(const MemberRule (&members)[N]) {
  return Block{members, N};
}

constexpr MemberRule text(std::string_view name, std::uint16_t min, std::uint16_t max,
                          bool required = false) {
  return MemberRule{name, Kind::text, min, max, required, nullptr};
}
// Fixed length 10, since dd/mm/yyyy is always ten characters.
constexpr MemberRule date(std::string_view name, bool required = false) {
  return MemberRule{name, Kind::date, 10, 10, required, nullptr};
}

// The schema's facts, member by member, as the published schema 1.1 gives them.
constexpr MemberRule kPayment[] = {
    text("Nm", 1, 100),
    text("AccDet", 1, 18),
    // The schema describes the mode as "Cash, Credit, Direct Transfer" but
    // takes any text of 1 to 18 characters, and the portal's own sample
    // sends "Cash": ERPs send their own words (NEFT, UPI), and the portal
    // registers them.
    text("Mode", 1, 18),
    text("FinInsBr", 1, 11),
    text("PayTerm", 1, 100),
    text("PayInstr", 1, 100),
    text("CrTrn", 1, 100),
    text("DirDr", 1, 100),
    MemberRule{"CrDay", Kind::days},
    MemberRule{"PaidAmt", Kind::money},
    MemberRule{"PaymtDue", Kind::money},
};

// Both dates are required, but only once DocPerdDtls itself is given: the block rule that points
// here is optional.
constexpr MemberRule kDocumentPeriod[] = {date("InvStDt", true), date("InvEndDt", true)};
constexpr Block kDocumentPeriodBlock = block_of(kDocumentPeriod);

constexpr MemberRule kPrecedingDocument[] = {
    MemberRule{"InvNo", Kind::document_no, 1, 16, true},
    date("InvDt", true),
    text("OthRefNo", 1, 20),
};
constexpr Block kPrecedingDocumentBlock = block_of(kPrecedingDocument);

constexpr MemberRule kContract[] = {
    text("RecAdvRefr", 1, 20), date("RecAdvDt"),       text("TendRefr", 1, 20),
    text("ContrRefr", 1, 20),  text("ExtRefr", 1, 20), text("ProjRefr", 1, 20),
    text("PORefr", 1, 16),     date("PORefDt"),
};
constexpr Block kContractBlock = block_of(kContract);

constexpr MemberRule kReferences[] = {
    text("InvRm", 3, 100),
    MemberRule{"DocPerdDtls", Kind::object, 0, 0, false, &kDocumentPeriodBlock},
    MemberRule{"PrecDocDtls", Kind::array, 0, 0, false, &kPrecedingDocumentBlock},
    MemberRule{"ContrDtls", Kind::array, 0, 0, false, &kContractBlock},
};

constexpr MemberRule kAdditionalDocument[] = {
    text("Url", 3, 100),
    text("Docs", 3, 1000),
    text("Info", 3, 1000),
};

constexpr MemberRule kBatch[] = {text("Nm", 3, 20, true), date("ExpDt"), date("WrDt")};

constexpr MemberRule kAttribute[] = {text("Nm", 1, 100), text("Val", 1, 100)};

// Money is compared as a whole number of hundredths, as parse_decimal returns it with
// kMoneyDecimals; sixteen nines are the largest two-decimal amount below 10^14.
constexpr std::int64_t kMaxMoneyPaise = 9999999999999999;  // 99999999999999.99

// Words for a wrong-type message; they must stay in step with json_type_of, which decides the
// mismatch.
const char* wanted_type(Kind kind) {
  switch (kind) {
    case Kind::money:
    case Kind::days:
      return "a number";
    case Kind::object:
      return "an object";
    case Kind::array:
      return "an array";
    default:
      return "a string";
  }
}

od::json_type json_type_of(Kind kind) {
  switch (kind) {
    case Kind::money:
    case Kind::days:
      return od::json_type::number;
    case Kind::object:
      return od::json_type::object;
    case Kind::array:
      return od::json_type::array;
    default:
      return od::json_type::string;
  }
}

// Walks one block's JSON text (as the reader kept it) over its rules.
class BlockChecker {
 public:
  explicit BlockChecker(std::vector<Finding>& findings) : findings_(findings) {}

  // An absent block yields nothing. The parser is thread_local, so one per thread is reused across
  // blocks. padded_string copies the text because simdjson reads past its end. Any simdjson error,
  // whether in the JSON itself or met midway through the walk, ends the block with one error.
  // Findings added before it are kept.
  void check(std::string_view path, const Raw& raw, const MemberRule& rule) {
    if (!raw.given) return;
    thread_local od::parser parser;
    const simdjson::padded_string input(raw.json);
    od::document document;
    path_.assign(path);
    simdjson::error_code error = parser.iterate(input).get(document);
    od::value value;
    if (!error) error = document.get_value().get(value);
    if (!error) error = member(value, rule);
    if (error) {
      add(Severity::error, 0,
          std::string(rule.name) + " could not be read: " + simdjson::error_message(error));
    }
  }

 private:
  void add(Severity severity, int code, std::string message) {
    findings_.push_back(Finding{path_, severity, code, std::move(message)});
  }

  // Looks a key up in two passes: exact first, then ignoring case, so an exact match always wins.
  // For example "Accdet" in PayDtls matches AccDet only on the second pass and gets a warning.
  // Each found member sets its bit in `seen`. A repeated member is an error and its value is not
  // checked. Once the loop ends, every required rule with no bit set is an error. An early error
  // return leaves path_ extended; check's assign resets it for the next block.
  simdjson::error_code object(od::object object, const Block& block) {
    std::uint64_t seen = 0;
    for (auto field_result : object) {
      od::field field;
      std::string_view key;
      if (auto error = std::move(field_result).get(field)) return error;
      if (auto error = field.unescaped_key().get(key)) return error;
      std::size_t index = block.count;
      for (std::size_t i = 0; i < block.count && index == block.count; ++i) {
        if (block.members[i].name == key) index = i;
      }
      for (std::size_t i = 0; i < block.count && index == block.count; ++i) {
        if (equal_ignoring_case(block.members[i].name, key)) index = i;
      }
      const std::size_t mark = path_.size();
      path_ += '.';
      if (index == block.count) {
        // An unknown member's path uses the key as written, while a known one's uses the schema's
        // spelling.
        path_ += key;
        // The value is left unread: simdjson skips it, however deep it is.
        add(Severity::warning, 0,
            "member " + quoted_text(key) + " is not in the e-invoice schema; it is kept as given");
        path_.resize(mark);
        continue;
      }
      const MemberRule& rule = block.members[index];
      path_ += rule.name;
      if (key != rule.name) {
        // The portal reads member names without regard to case; its own
        // published sample writes "Accdet" and "Fininsbr".
        add(Severity::warning, 0,
            "member " + quoted_text(key) + " is read as " + std::string(rule.name) +
                ", the schema's spelling");
      }
      if (seen & (std::uint64_t{1} << index)) {
        add(Severity::error, 0,
            "member " + quoted_text(key) +
                " appears more than once; which one the portal reads is not defined");
        path_.resize(mark);
        continue;
      }
      seen |= std::uint64_t{1} << index;
      od::value value = field.value();
      bool null = false;
      if (auto error = value.is_null().get(null)) return error;
      if (null) {
        // The portal reads null as absent.
        if (rule.required) {
          add(Severity::error, 0, std::string(rule.name) + " is required, and is null");
        } else {
          add(Severity::warning, 0,
              std::string(rule.name) + " is null; the portal reads it as left out");
        }
      } else if (auto error = member(value, rule)) {
        return error;
      }
      path_.resize(mark);
    }
    for (std::size_t i = 0; i < block.count; ++i) {
      if (block.members[i].required && !(seen & (std::uint64_t{1} << i))) {
        const std::size_t mark = path_.size();
        path_ += '.';
        path_ += block.members[i].name;
        add(Severity::error, 0, std::string(block.members[i].name) + " is required");
        path_.resize(mark);
      }
    }
    return simdjson::SUCCESS;
  }

  // A wrong type is one error that returns success, so the walk goes on with the siblings. The
  // message shows a string's value quoted and a number's raw token. Array elements are numbered
  // from 0. An element that is not an object is reported and the walk moves on to the next
  // element.
  simdjson::error_code member(od::value& value, const MemberRule& rule) {
    od::json_type type;
    if (auto error = value.type().get(type)) return error;
    if (type != json_type_of(rule.kind)) {
      std::string message = "member " + quoted_text(rule.name) + " is " + json_type_name(type);
      if (type == od::json_type::string) {
        std::string_view text;
        if (auto error = value.get_string().get(text)) return error;
        message += " (" + quoted_text(text) + ")";
      } else if (type == od::json_type::number) {
        message += " (" + std::string(trim_trailing_space(value.raw_json_token())) + ")";
      }
      add(Severity::error, 0, message + "; the schema takes " + wanted_type(rule.kind));
      return simdjson::SUCCESS;
    }
    switch (rule.kind) {
      case Kind::object: {
        od::object inner;
        if (auto error = value.get_object().get(inner)) return error;
        return object(inner, *rule.block);
      }
      case Kind::array: {
        od::array array;
        if (auto error = value.get_array().get(array)) return error;
        std::size_t index = 0;
        for (auto element : array) {
          od::value item;
          if (auto error = std::move(element).get(item)) return error;
          const std::size_t mark = path_.size();
          path_ += '[';
          path_ += std::to_string(index++);
          path_ += ']';
          od::json_type item_type;
          if (auto error = item.type().get(item_type)) return error;
          if (item_type != od::json_type::object) {
            add(Severity::error, 0,
                std::string(rule.name) + " holds " + json_type_name(item_type) +
                    "; the schema takes an object");
          } else {
            od::object inner;
            if (auto error = item.get_object().get(inner)) return error;
            if (auto error = object(inner, *rule.block)) return error;
          }
          path_.resize(mark);
        }
        return simdjson::SUCCESS;
      }
      case Kind::money:
      case Kind::days:
        number(trim_trailing_space(value.raw_json_token()), rule);
        return simdjson::SUCCESS;
      default: {
        std::string_view text;
        if (auto error = value.get_string().get(text)) return error;
        this->text(text, rule);
        return simdjson::SUCCESS;
      }
    }
  }

  // Days are parsed with no decimals. So "1.5" as CrDay is too_many_decimals and reads as not a
  // whole number of days, while "-1" or "10000" falls outside 0 to 9999. Any other parse problem
  // is reported as out of range too.
  void number(std::string_view token, const MemberRule& rule) {
    const bool money = rule.kind == Kind::money;
    const int decimals = money ? kMoneyDecimals : 0;
    const std::int64_t max = money ? kMaxMoneyPaise : 9999;
    const ParsedNumber parsed = parse_decimal(token, decimals);
    const std::string name(rule.name);
    if (parsed.problem == NumberProblem::too_many_decimals) {
      add(Severity::error, 0,
          name + " " + std::string(token) +
              (money ? " has more than 2 decimals" : " is not a whole number of days"));
    } else if (parsed.problem != NumberProblem::none || parsed.value < 0 || parsed.value > max) {
      add(Severity::error, 0,
          name + " " + std::string(token) + " is outside 0 to " +
              format_decimal(max, decimals, money));
    }
  }

  // The length is checked first; a value of the wrong length gets only that finding, and its
  // pattern or date is not checked.
  void text(std::string_view value, const MemberRule& rule) {
    const std::string name(rule.name);
    const std::size_t length = characters(value);
    if (length < rule.min_length || length > rule.max_length) {
      add(Severity::error, 0,
          length_finding(rule.name, value, length, rule.min_length, rule.max_length));
      return;
    }
    switch (rule.kind) {
      case Kind::date: {
        // A date that is not a calendar date is an error, but a real date outside 2010 to 2029 is
        // only a warning.
        const auto day = parse_document_date(value);
        if (!day) {
          add(Severity::error, 0,
              name + " " + quoted_text(value) + " is not a calendar date written dd/mm/yyyy");
        } else if (day->year < 2010 || day->year > 2029) {
          // The schema's date pattern ([2][0][1-2][0-9]) stops at 2029, which
          // a batch's expiry or a warranty may pass; whether the portal
          // applies it there is not published.
          add(Severity::warning, 0,
              name + " " + std::string(value) +
                  " is outside the years 2010 to 2029 that the schema's date pattern takes");
        }
        return;
      }
      case Kind::document_no:
        if (!document_number_ok(value)) {
          add(Severity::error, 0,
              name + " " + quoted_text(value) + std::string(kDocumentNumberForm));
        }
        return;
      default:
        if (const char* problem = text_pattern_problem(value)) {
          add(Severity::error, 0, name + " " + quoted_text(value) + problem);
        }
        return;
    }
  }

  std::vector<Finding>& findings_;
  std::string path_;
};

constexpr Block kPaymentBlock = block_of(kPayment);
constexpr Block kReferencesBlock = block_of(kReferences);
constexpr Block kAdditionalDocumentBlock = block_of(kAdditionalDocument);
constexpr Block kBatchBlock = block_of(kBatch);
constexpr Block kAttributeBlock = block_of(kAttribute);

// Only ASCII letters and digits pass, so an empty string passes too; lengths are checked
// elsewhere.
bool is_vehicle_number(std::string_view text) {
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// As is_vehicle_number, but also allows '/' and '-'.
bool is_transport_document_number(std::string_view text) {
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
          c == '-')) {
      return false;
    }
  }
  return true;
}

// Runs only when EwbDtls is given. The two number patterns are checked first. EwbDtls holding
// nothing but Distance 0 returns early with a single warning, so none of the rules after it apply.
// Each later rule adds its own warning, and most carry a numeric code.
void check_eway_bill(const Document& doc, std::vector<Finding>& findings) {
  const EwayBillDetails& ewb = doc.eway_bill;
  if (!ewb.given) return;
  const auto add = [&](std::string path, Severity severity, int code, std::string message) {
    findings.push_back(Finding{std::move(path), severity, code, std::move(message)});
  };
  // The schema's patterns for the two numbers; the lengths are checked with
  // the other members.
  if (ewb.vehicle_no.given && !is_vehicle_number(ewb.vehicle_no.value)) {
    add("EwbDtls.VehNo", Severity::error, 0,
        "VehNo " + quoted_text(ewb.vehicle_no.value) +
            " has characters other than letters and digits, which the schema's pattern refuses");
  }
  if (ewb.transport_doc_no.given && !is_transport_document_number(ewb.transport_doc_no.value)) {
    add("EwbDtls.TransDocNo", Severity::error, 0,
        "TransDocNo " + quoted_text(ewb.transport_doc_no.value) +
            " has characters other than letters, digits, / and -, which the schema's pattern "
            "refuses");
  }

  const bool only_distance = !ewb.transporter_id.given && !ewb.transporter_name.given &&
                             !ewb.mode.given && !ewb.transport_doc_no.given &&
                             !ewb.transport_doc_date.given && !ewb.vehicle_no.given &&
                             !ewb.vehicle_type.given;
  if (only_distance && ewb.distance.given && ewb.distance.value == 0) {
    add("EwbDtls", Severity::warning, 0,
        "EwbDtls holds only Distance 0: the portal registers the document and issues no e-way "
        "bill for it");
    return;
  }

  // The rules below decide only whether the portal can make the e-way bill:
  // when one fails, it still issues the IRN and answers the e-way bill's
  // error beside it.
  const std::string no_bill = "; the portal issues the IRN without the e-way bill";
  const std::string& mode = ewb.mode.value;
  const std::string& type = doc.document.type.value;
  if (type == "CRN" || type == "DBN") {
    add("EwbDtls", Severity::warning, 4010,
        "an e-way bill is not made for a credit or debit note" + no_bill);
  }
  bool goods = false;
  // An item counts as goods unless IsServc is exactly "Y". With no items at all this warning is
  // not given.
  for (const Item& item : doc.items) goods = goods || item.is_service.value != "Y";
  if (!doc.items.empty() && !goods) {
    add("EwbDtls", Severity::warning, 4009,
        "an e-way bill needs at least one item of goods (IsServc N)" + no_bill);
  }
  // TransMode decides which members are needed: none needs TransId, 1 needs VehNo and VehType, 2
  // and 3 need TransDocNo and TransDocDt, and 4 needs either number. Other values of TransMode add
  // no warning here.
  if (!ewb.mode.given) {
    if (ewb.vehicle_no.given || ewb.transport_doc_no.given) {
      add("EwbDtls.TransMode", Severity::warning, 4028,
          "TransMode is required when a vehicle or transport document number is given" + no_bill);
    }
    if (!ewb.transporter_id.given) {
      add("EwbDtls.TransId", Severity::warning, 4019,
          "TransId is required to make part A of the e-way bill when no TransMode is given" +
              no_bill);
    }
  } else if (mode == "1") {
    if (!ewb.vehicle_no.given) {
      add("EwbDtls.VehNo", Severity::warning, 4011,
          "VehNo is required when TransMode is 1 (road)" + no_bill);
    }
    if (!ewb.vehicle_type.given) {
      add("EwbDtls.VehType", Severity::warning, 4022,
          "VehType is required when TransMode is 1 (road)" + no_bill);
    }
  } else if (mode == "2" || mode == "3") {
    const char* by = mode == "2" ? " (rail)" : " (air)";
    if (!ewb.transport_doc_no.given) {
      add("EwbDtls.TransDocNo", Severity::warning, 4012,
          "TransDocNo is required when TransMode is " + mode + by + no_bill);
    }
    if (!ewb.transport_doc_date.given) {
      add("EwbDtls.TransDocDt", Severity::warning, 4023,
          "TransDocDt is required when TransMode is " + mode + by + no_bill);
    }
  } else if (mode == "4" && !ewb.vehicle_no.given && !ewb.transport_doc_no.given) {
    add("EwbDtls", Severity::warning, 0,
        "a vessel number (VehNo) or a transport document number is required when TransMode is 4 "
        "(ship)" +
            no_bill);
  }
  // Tested only when TransMode is given, since mode is then its value; for example VehType "O"
  // with TransMode 3 is warned.
  if (ewb.mode.given && ewb.vehicle_type.value == "O" && mode != "1" && mode != "4") {
    add("EwbDtls.VehType", Severity::warning, 4024,
        "VehType O (over-dimensional cargo) is only for TransMode 1 (road) or 4 (ship)" + no_bill);
  }
  const auto doc_date = parse_document_date(doc.document.date.value);
  const auto transport_date = parse_document_date(ewb.transport_doc_date.value);
  // Compares day counts, and only when both dates parse; an unparsable date here gives no warning.
  if (ewb.transport_doc_date.given && doc_date && transport_date &&
      days_since_epoch(*transport_date) < days_since_epoch(*doc_date)) {
    add("EwbDtls.TransDocDt", Severity::warning, 4021,
        "TransDocDt " + ewb.transport_doc_date.value + " is before the document's date " +
            doc.document.date.value + no_bill);
  }
  const std::string& supply = doc.transaction.supply_type.value;
  // Only for the two export supply types: ShipDtls must be given, and its Stcd must not be 96.
  if (supply == "EXPWP" || supply == "EXPWOP") {
    if (!doc.ship.given) {
      add("ShipDtls", Severity::warning, 4031,
          "an export's e-way bill needs ShipDtls, the place in India the goods leave from" +
              no_bill);
    } else if (doc.ship.state_code.value == "96") {
      add("ShipDtls.Stcd", Severity::warning, 4032,
          "an export's e-way bill needs ShipDtls in India (its Stcd is 96)" + no_bill);
    }
  }
}

}  // namespace

// Findings come in a fixed order: payment, references, additional documents, then each item's
// batch and attributes, and last the e-way bill. Each item's path is built from its index from 0,
// for example ItemList[2].BchDtls.
void check_blocks(const Document& doc, std::vector<Finding>& findings) {
  BlockChecker checker(findings);
  checker.check("PayDtls", doc.payment,
                MemberRule{"PayDtls", Kind::object, 0, 0, false, &kPaymentBlock});
  checker.check("RefDtls", doc.references,
                MemberRule{"RefDtls", Kind::object, 0, 0, false, &kReferencesBlock});
  checker.check("AddlDocDtls", doc.additional_documents,
                MemberRule{"AddlDocDtls", Kind::array, 0, 0, false, &kAdditionalDocumentBlock});
  for (std::size_t i = 0; i < doc.items.size(); ++i) {
    // Most items carry neither block, and their path is made only for those that do.
    if (!doc.items[i].batch.given && !doc.items[i].attributes.given) continue;
    const std::string item = "ItemList[" + std::to_string(i) + "]";
    checker.check(item + ".BchDtls", doc.items[i].batch,
                  MemberRule{"BchDtls", Kind::object, 0, 0, false, &kBatchBlock});
    checker.check(item + ".AttribDtls", doc.items[i].attributes,
                  MemberRule{"AttribDtls", Kind::array, 0, 0, false, &kAttributeBlock});
  }
  check_eway_bill(doc, findings);
}

}  // namespace einvoice
