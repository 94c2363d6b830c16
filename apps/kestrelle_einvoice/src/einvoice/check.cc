/*
 * Checks a read and priced Document against the schema's facts and the portal's own rules, and
 * appends findings to the caller's vector. check_document builds one Checker, which first walks
 * the document's describe() with a SchemaVisitor for required members, ranges and text forms. It
 * then runs the cross-member checks in a fixed order (version, date, parties and transaction,
 * items, totals, IRN) and last hands the same vector to check_blocks. Findings already in the
 * vector when the Checker is built count as reading's, and told() consults only those, so a member
 * reading reported is not also called missing. Given amounts are compared with the Pricing's
 * computed ones, and the portal's rupee tolerance band decides between the caller's severity and a
 * warning.
 */
#include "einvoice/check.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "einvoice/blocks.h"
#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/irn.h"
#include "einvoice/json_text.h"
#include "einvoice/text_rules.h"
#include "einvoice/uqc.h"

namespace einvoice {
namespace {

// GST rates the portal takes, in the fine units GstRt is held in; check_items lists the same set,
// as fine_text prints them, in its 2240 message.
constexpr std::int64_t kAcceptedRates[] = {0,    100,  250,   1000,  1500,  3000, 5000,
                                           6000, 7500, 12000, 18000, 28000, 40000};

// Money with its two decimals, other numbers as short as they go.
std::string number_text(std::int64_t value, int decimals) {
  return format_decimal(value, decimals, decimals == kMoneyDecimals);
}

std::string money_text(std::int64_t paise) { return format_decimal(paise, kMoneyDecimals, true); }
std::string fine_text(std::int64_t milli) { return format_decimal(milli, kFineDecimals, false); }

// An empty text passes; check_text and check_hsn call this only after their length checks.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fixed pieces of the uncomputed-values warning. is_uncomputed_notice recognises that warning
// by them, whatever pricer name run puts between them.
constexpr std::string_view kUncomputedMiddle = "); the portal needs them, and ";
constexpr std::string_view kUncomputedEnd = " fills them in";

// Holds references to the document, pricing, options and the findings vector, so it must not
// outlive them. One Checker serves one run, which appends to findings_ and also collects the
// uncomputed-values note.
class Checker {
 public:
  Checker(const Document& doc, const Pricing& pricing, const CheckOptions& options,
          std::vector<Finding>& findings)
      : doc_(doc),
        pricing_(pricing),
        options_(options),
        findings_(findings),
        first_own_(findings.size()) {}

  // Whether reading already said something about `path` (a member of the
  // wrong type is not then also missing).
  bool told(std::string_view path) const {
    for (std::size_t i = 0; i < first_own_; ++i) {
      if (findings_[i].path == path) return true;
    }
    return false;
  }

  void add(std::string_view path, Severity severity, int code, std::string message) {
    findings_.push_back(Finding{std::string(path), severity, code, std::move(message)});
  }

  // The schema's facts, walked over `describe`.
  struct SchemaVisitor {
    Checker& checker;
    std::string& path;

    std::size_t enter(std::string_view name) {
      // No dot is added at the top level: "" with "ValDtls" gives "ValDtls", and "ItemList[0]"
      // with "BchDtls" gives "ItemList[0].BchDtls".
      const std::size_t mark = path.size();
      if (!path.empty()) path += '.';
      path += name;
      return mark;
    }

    // Members are checked with their parent's path; their own path is only
    // made when there is something to say about them.
    void text(std::string_view name, const Text& field, const TextRule& rule, std::string_view) {
      checker.check_text(path, name, field, rule);
    }
    void number(std::string_view name, const Number& field, const NumberRule& rule,
                std::string_view) {
      if (!field.given) {
        // Computed values the schema leaves optional (CGST on an IGST
        // supply, a cess total) are filled in by prepare but not missed by
        // the portal, so only the required ones are named.
        if (rule.computed) {
          // note_uncomputed gathers these into the single document-wide warning rather than one
          // error each.
          if (rule.required) checker.note_uncomputed(child(path, name));
        } else if (rule.required && !checker.told(child(path, name))) {
          checker.add(child(path, name), Severity::error, 0, std::string(name) + " is required");
        }
      } else if (field.value < rule.min || field.value > rule.max) {
        checker.add(child(path, name), Severity::error, 0,
                    std::string(name) + " " + number_text(field.value, rule.decimals) +
                        " is outside " + number_text(rule.min, rule.decimals) + " to " +
                        number_text(rule.max, rule.decimals));
      }
    }
    template <typename Part>
    void object(std::string_view name, const Part& part, bool required, std::string_view) {
      const std::size_t mark = enter(name);
      if (part.given) {
        // describe is non-const and reached through a const_cast; the visitor's own methods only
        // read the fields they are handed.
        const_cast<Part&>(part).describe(*this);
      } else if (required && !checker.told(path)) {
        checker.add(path, Severity::error, 0, std::string(name) + " is required");
      }
      path.resize(mark);
    }
    void items(std::string_view name, const std::vector<Item>& items, bool given,
               std::string_view) {
      const std::size_t mark = enter(name);
      // The count findings exclude one another, but the items are still walked afterwards, so a
      // list of 1001 items draws 2173 and then every item's own member checks.
      if (!given) {
        checker.add(path, Severity::error, 0, std::string(name) + " is required");
      } else if (items.empty()) {
        checker.add(path, Severity::error, 2228, "a document has at least one item");
      } else if (items.size() > 1000) {
        checker.add(path, Severity::error, 2173,
                    std::to_string(items.size()) + " items; the portal takes at most 1000");
      }
      for (std::size_t i = 0; i < items.size(); ++i) {
        // Each item's members are reported under "ItemList[i]", and the index is cut off again
        // before the next item.
        const std::size_t item_mark = path.size();
        path += '[';
        path += std::to_string(i);
        path += ']';
        const_cast<Item&>(items[i]).describe(*this);
        path.resize(item_mark);
      }
      path.resize(mark);
    }
    // Raw blocks are not walked here; check_blocks, called at the end of run, checks them.
    void raw(std::string_view, const Raw&, char, std::string_view) {}
  };

  // The same join as enter, as a new string; the SchemaVisitor's buffer is left untouched.
  static std::string child(std::string_view parent, std::string_view name) {
    std::string path(parent);
    if (!path.empty()) path += '.';
    path += name;
    return path;
  }

  // The sandbox's test GSTINs need not follow the production form, so what
  // is wrong with one's form is only a warning there.
  Severity gstin_form_severity() const {
    return options_.sandbox ? Severity::warning : Severity::error;
  }
  const char* sandbox_note() const {
    return options_.sandbox ? " (a warning: the document is for the portal's sandbox)" : "";
  }

  // EcmGstin is the operator's wherever it appears; any parent other than SellerDtls and ShipDtls,
  // BuyerDtls for one, counts as the buyer's.
  static GstinPlace gstin_place(std::string_view parent, std::string_view name) {
    if (name == "EcmGstin") return GstinPlace::ecommerce_operator;
    if (parent == "SellerDtls") return GstinPlace::seller;
    return parent == "ShipDtls" ? GstinPlace::ship_to : GstinPlace::buyer;
  }

  void check_text(std::string_view parent, std::string_view name, const Text& field,
                  const TextRule& rule) {
    // Fast path for plain text. Counting the UTF-8 continuation bytes (10xxxxxx) gives the
    // character count: "Café" is 5 bytes with 1 continuation, so 4 characters. Text in range with
    // no quote or backslash returns here with nothing to say.
    if (field.given && rule.form == Form::any) {
      // Most text is plain: its characters are counted and a double quote or
      // a backslash looked for in one pass over its bytes.
      std::size_t continuation = 0;
      unsigned special = 0;
      for (const char c : field.value) {
        const auto byte = static_cast<unsigned char>(c);
        continuation += (byte & 0xc0) == 0x80;
        special |= (byte == '"') | (byte == '\\');
      }
      const std::size_t length = field.value.size() - continuation;
      if (special == 0 && length >= rule.min_length && length <= rule.max_length) return;
    }
    // The path is only built when a finding is made, since most members pass.
    const auto at = [&] { return child(parent, name); };
    if (!field.given) {
      // Not given and required: the rule's missing_code goes with the finding, unless reading
      // already said something about this path.
      if (rule.required && !told(at())) {
        add(at(), Severity::error, rule.missing_code, std::string(name) + " is required");
      }
      return;
    }
    const std::string& value = field.value;
    const std::size_t length = characters(value);
    if (length < rule.min_length || length > rule.max_length) {
      // A unit in a common spelling outside the master ("KG") is named
      // once, with the code to use, by the unit check.
      if (rule.form == Form::letters && !uqc_hint(value).empty()) return;
      add(at(), Severity::error, rule.code,
          length_finding(name, value, length, rule.min_length, rule.max_length));
      return;
    }
    switch (rule.form) {
      case Form::any:
        // text_pattern_problem returns null when the text fits, otherwise words that follow the
        // quoted value directly.
        if (const char* problem = text_pattern_problem(value)) {
          add(at(), Severity::error, rule.code,
              std::string(name) + " " + quoted_text(value) + problem);
        }
        return;
      case Form::letters:
        if (!all_letters(value)) {
          add(at(), Severity::error, rule.code,
              std::string(name) + " " + quoted_text(value) + " has characters other than letters");
        }
        return;
      case Form::digits:
        if (!all_digits(value)) {
          add(at(), Severity::error, rule.code,
              std::string(name) + " " + quoted_text(value) + " has characters other than digits");
        }
        return;
      case Form::gstin_or_urp:
        // "URP" is accepted only where the rule's form allows it; a plain gstin form sends it to
        // check_gstin.
        if (value == "URP") return;
        [[fallthrough]];
      case Form::gstin: {
        const GstinCheck gstin = check_gstin(value);
        if (!gstin.valid) {
          add(at(), gstin_form_severity(), rule.code,
              std::string(name) + " " + quoted_text(value) + " is not a valid GSTIN: it " +
                  gstin.problem + sandbox_note());
          return;
        }
        // A valid GSTIN can still be of a kind that does not fit its place (seller, buyer, ship-to
        // or operator); an empty answer means it fits. Like a form fault, this is only a warning
        // in the sandbox.
        const std::string misplaced = misplaced_gstin(gstin.kind, gstin_place(parent, name));
        if (!misplaced.empty()) {
          add(at(), gstin_form_severity(), 0,
              std::string(name) + " " + value + " " + misplaced + sandbox_note());
        }
        return;
      }
      case Form::transporter: {
        // The check character is computed over the first 14 characters, and a '\0' answer counts
        // as having none. A value of any length other than 15 fails whatever its last character.
        const char expected = gstin_check_character(std::string_view(value).substr(0, 14));
        if (value.size() != 15 || expected == '\0' || value[14] != expected) {
          add(at(), gstin_form_severity(), rule.code,
              std::string(name) + " " + quoted_text(value) +
                  " is not a valid transporter id (a GSTIN or a 15-character enrolment id with its "
                  "check character)" +
                  sandbox_note());
        }
        return;
      }
      case Form::document_no:
        if (!document_number_ok(value)) {
          // A number that breaks the form and starts with '0' gets the portal's code 2281 rather
          // than the rule's.
          add(at(), Severity::error, value[0] == '0' ? 2281 : rule.code,
              std::string(name) + " " + quoted_text(value) + std::string(kDocumentNumberForm));
        }
        return;
      case Form::date:
        if (!parse_document_date(value)) {
          add(at(), Severity::error, rule.code,
              std::string(name) + " " + quoted_text(value) +
                  " is not a calendar date written dd/mm/yyyy");
        }
        return;
      case Form::yes_no:
      case Form::choice: {
        // An exact, case-sensitive match against the rule's choices. On failure the list is joined
        // as "A, B or C": for three choices, ", " goes before the second and " or " before the
        // last.
        for (std::uint8_t i = 0; i < rule.choice_count; ++i) {
          if (rule.choices[i] == value) return;
        }
        std::string list;
        for (std::uint8_t i = 0; i < rule.choice_count; ++i) {
          if (i > 0) list += i + 1 == rule.choice_count ? " or " : ", ";
          list += rule.choices[i];
        }
        add(at(), Severity::error, rule.code,
            std::string(name) + " " + quoted_text(value) + " is not one of " + list);
        return;
      }
      case Form::state_code:
        // Digits alone are not enough: the code must also be in the state master.
        if (!all_digits(value) || find_state(value) == nullptr) {
          add(at(), Severity::error, rule.code,
              std::string(name) + " " + quoted_text(value) +
                  " is not a code of the GST state master");
        }
        return;
      case Form::email: {
        const std::size_t sign = value.find('@');
        // Only a loose shape: an '@' that is not the first character, and a '.' somewhere after
        // it.
        if (sign == std::string::npos || sign == 0 || value.find('.', sign) == std::string::npos) {
          add(at(), Severity::error, rule.code,
              std::string(name) + " " + quoted_text(value) + " is not an e-mail address");
        }
        return;
      }
    }
  }

  // A computed value the document leaves out: told once for the document.
  void note_uncomputed(std::string path) {
    // Every call is counted, but only the first three paths are kept; run prints the count and
    // adds ", ..." when more were noted.
    if (uncomputed_count_++ < 3) {
      if (!uncomputed_.empty()) uncomputed_ += ", ";
      uncomputed_ += path;
    }
  }

  // Order matters: the schema walk runs first, the uncomputed note is added once it is complete,
  // the cross-member checks follow, and check_blocks appends last to the same vector.
  void run() {
    std::string path;
    SchemaVisitor schema{*this, path};
    const_cast<Document&>(doc_).describe(schema);
    // A missing ValDtls counts as one uncomputed value rather than each of its totals.
    if (!doc_.values.given) note_uncomputed("ValDtls");
    if (uncomputed_count_ > 0) {
      // With five noted paths this reads "5 computed values are not given (A, B, C, ...); the
      // portal needs them, and <pricer> fills them in".
      add("$", Severity::warning, 0,
          std::to_string(uncomputed_count_) +
              (uncomputed_count_ == 1 ? " computed value is" : " computed values are") +
              " not given (" + uncomputed_ + (uncomputed_count_ > 3 ? ", ..." : "") +
              std::string(kUncomputedMiddle) + std::string(options_.pricer) +
              std::string(kUncomputedEnd));
    }
    check_version();
    check_date();
    check_parties();
    check_items();
    check_totals();
    check_portal_answer();
    check_blocks(doc_, findings_);
  }

 private:
  void check_version() {
    // The portal takes 1.1, and still 1.01: its own registered sample of
    // 2020 carries that.
    if (doc_.version.given && doc_.version.value != "1.1" && doc_.version.value != "1.01") {
      add("Version", Severity::error, 2279,
          "Version " + quoted_text(doc_.version.value) +
              " is not a version the portal takes (1.1)");
    }
  }

  void check_date() {
    // An unreadable date gets no finding here.
    const auto date = parse_document_date(doc_.document.date.value);
    if (!date) return;
    const long day = days_since_epoch(*date);
    const long today = days_since_epoch(options_.today);
    const std::string& text = doc_.document.date.value;
    // The three cases exclude one another. With today 40 days after Dt, only the 30-day warning is
    // given; a date after today is the error 2163.
    if (day < days_since_epoch(kGstStart)) {
      add("DocDtls.Dt", Severity::error, 0, "Dt " + text + " is before 01/07/2017, when GST began");
    } else if (day > today) {
      add("DocDtls.Dt", Severity::error, 2163,
          "Dt " + text + " is after today (" + format_document_date(options_.today) + ")");
    } else if (today - day > 30) {
      add("DocDtls.Dt", Severity::warning, 0,
          "Dt " + text + " is " + std::to_string(today - day) +
              " days old; taxpayers with a turnover of 10 crore or more cannot report a document "
              "older than 30 days");
    }
  }

  // The PIN rules, with the codes the portal gives each block: 999999 is the
  // PIN of a place outside India (state 96), which other territories (97)
  // may use too; any other PIN passes when its first three digits belong to
  // the state, whether or not the portal's PIN master has it.
  void check_state_pin(std::string_view block, const Party& party, int pin_code,
                       int not_abroad_code, int abroad_code) {
    // Each rule needs the party, its PIN and its state. A state outside the master or a PIN
    // outside six digits gets no finding here.
    if (!party.given || !party.pin.given || !party.state_code.given) return;
    const State* state = find_state(party.state_code.value);
    if (state == nullptr || party.pin.value < 100000 || party.pin.value > 999999) return;
    if (pin_belongs_to_state(static_cast<long>(party.pin.value), party.state_code.value)) return;
    const std::string pin = std::to_string(party.pin.value);
    // Three cases once the PIN does not belong to the state: state 96 with any other PIN, 999999
    // with a state in India, or a PIN of another state. A code of 0 passed in means that block has
    // no portal code for the case.
    const int number = state_number(state->code);
    if (number == 96) {
      add(std::string(block) + ".Pin", Severity::error, abroad_code,
          "Pin " + pin + " is not 999999, the PIN of a place outside India");
    } else if (party.pin.value == 999999) {
      add(std::string(block) + ".Pin", Severity::error, not_abroad_code,
          "Pin 999999 is the PIN of a place outside India, but Stcd is " +
              std::string(state->code) + " (" + std::string(state->name) + ")");
    } else {
      add(std::string(block) + ".Pin", Severity::error, pin_code,
          "Pin " + pin + " is not a PIN of " + std::string(state->name) + " (" +
              std::string(state->code) + ")");
    }
  }

  void check_gstin_state(std::string_view block, const Party& party, int code) {
    if (!party.given || !party.gstin.given || !party.state_code.given) return;
    const GstinCheck gstin = check_gstin(party.gstin.value);
    // A sandbox GSTIN with a fault of form still names its state; an OIDAR
    // supplier's 99 is the centre's, not a place.
    if (!(gstin.valid || (options_.sandbox && gstin.state != nullptr)) ||
        (gstin.valid && gstin.kind == GstinKind::oidar) ||
        find_state(party.state_code.value) == nullptr) {
      return;
    }
    if (state_number(gstin.state->code) != state_number(party.state_code.value)) {
      add(std::string(block) + ".Stcd", Severity::error, code,
          "Stcd " + quoted_text(party.state_code.value) + " is not the state of GSTIN " +
              party.gstin.value + " (" + std::string(gstin.state->code) + ", " +
              std::string(gstin.state->name) + ")");
    }
  }

  void check_parties() {
    const std::string& supply = doc_.transaction.supply_type.value;
    const bool export_supply = supply == "EXPWP" || supply == "EXPWOP";
    // Each party's own portal code; ShipDtls has none, so 0.
    check_gstin_state("SellerDtls", doc_.seller, 2258);
    check_gstin_state("BuyerDtls", doc_.buyer, 2265);
    check_gstin_state("ShipDtls", doc_.ship, 0);
    check_state_pin("SellerDtls", doc_.seller, 3039, 2272, 0);
    check_state_pin("BuyerDtls", doc_.buyer, 3041, 2276, 2274);
    check_state_pin("DispDtls", doc_.dispatch, 0, 2273, 0);
    check_state_pin("ShipDtls", doc_.ship, 0, 0, 2275);
    // A seller in state 96 is an error, whether or not a GSTIN names another state.
    if (doc_.seller.state_code.given && state_number(doc_.seller.state_code.value) == 96) {
      add("SellerDtls.Stcd", Severity::error, 0,
          "Stcd \"96\" is for places outside India; a seller is in India");
    }
    if (doc_.seller.gstin.given && doc_.buyer.gstin.given &&
        doc_.seller.gstin.value == doc_.buyer.gstin.value) {
      add("BuyerDtls.Gstin", Severity::error, 2211,
          "Gstin " + doc_.buyer.gstin.value + " is the seller's own GSTIN");
    }
    // Runs before the buyer gate below, so the transaction rules hold even without BuyerDtls.
    check_transaction();
    if (!doc_.buyer.given || !doc_.transaction.supply_type.given) return;
    const bool urp = doc_.buyer.gstin.value == "URP";
    const Text& pos = doc_.buyer.place_of_supply;
    const Text& buyer_state = doc_.buyer.state_code;
    // Exports return after their own three rules, so neither the URP rule nor the B2B rules below
    // apply to them.
    if (export_supply) {
      if (pos.given && state_number(pos.value) != 96) {
        add("BuyerDtls.Pos", Severity::error, 2232,
            "Pos " + quoted_text(pos.value) + " on an export (" + supply +
                "); a place of supply outside India is 96");
      }
      if (buyer_state.given && state_number(buyer_state.value) != 96) {
        add("BuyerDtls.Stcd", Severity::error, 2261,
            "Stcd " + quoted_text(buyer_state.value) + " on an export (" + supply +
                "); a buyer outside India is 96");
      }
      if (doc_.buyer.gstin.given && !urp) {
        add("BuyerDtls.Gstin", Severity::error, 2248,
            "Gstin " + quoted_text(doc_.buyer.gstin.value) + " on an export (" + supply +
                "); a buyer outside India is \"URP\"");
      }
      return;
    }
    if (urp && doc_.buyer.gstin.given) {
      add("BuyerDtls.Gstin", Severity::error, 2212,
          "Gstin \"URP\" (unregistered person) is taken only on exports, not on " + supply);
    }
    if (supply == "B2B" && buyer_state.given && state_number(buyer_state.value) == 96) {
      add("BuyerDtls.Stcd", Severity::error, 2269,
          "Stcd \"96\" on a B2B supply; a registered buyer is in India");
    }
    if (supply == "B2B" && pos.given && state_number(pos.value) == 96) check_pos_abroad();
  }

  // A registered buyer with a place of supply outside India: the law places
  // only the transport of goods to a place outside India there, so the portal
  // takes it only for those services.
  void check_pos_abroad() {
    // Items without HsnCd are skipped. Goods draw 2242 on IsServc; services draw 2303 on HsnCd
    // unless their code starts with 9965.
    for (std::size_t i = 0; i < doc_.items.size(); ++i) {
      const Item& item = doc_.items[i];
      if (!item.hsn.given) continue;
      if (item.is_service.value != "Y") {
        add(member_path(i, "IsServc"), Severity::error, 2242,
            "goods on a B2B supply with Pos \"96\"; a place of supply outside India is taken "
            "only for the transport of goods abroad");
      } else if (!item.hsn.value.starts_with("9965")) {
        add(member_path(i, "HsnCd"), Severity::error, 2303,
            "HsnCd " + quoted_text(item.hsn.value) +
                " on a B2B supply with Pos \"96\"; a place of supply outside India is taken only "
                "for goods transport services (SAC 9965...)");
      }
    }
  }

  void check_transaction() {
    const TransactionDetails& transaction = doc_.transaction;
    if (!transaction.given || !transaction.supply_type.given) return;
    const std::string& supply = transaction.supply_type.value;
    const bool b2b = supply == "B2B", sez = supply == "SEZWP" || supply == "SEZWOP";
    // RegRev is tested as exactly "Y"; left out, it counts as not Y.
    if (transaction.reverse_charge.value == "Y" && !b2b && !sez) {
      add("TranDtls.RegRev", Severity::error, 2162,
          "RegRev \"Y\" on " + supply +
              "; tax on reverse charge is taken only on B2B and SEZ "
              "supplies");
    }
    if (transaction.igst_on_intra.value == "Y") {
      // On a supply other than B2B or DEXP the flag is wrong in itself (2268); on B2B or DEXP it
      // is wrong only when the seller's state and the place of supply differ (2262).
      if (!b2b && supply != "DEXP") {
        add("TranDtls.IgstOnIntra", Severity::error, 2268,
            "IgstOnIntra \"Y\" on " + supply +
                ", which carries IGST anyway; the flag is for a B2B supply within a state");
      } else if (doc_.seller.state_code.given && doc_.buyer.place_of_supply.given &&
                 state_number(doc_.seller.state_code.value) !=
                     state_number(doc_.buyer.place_of_supply.value)) {
        add("TranDtls.IgstOnIntra", Severity::error, 2262,
            "IgstOnIntra \"Y\", but the seller's state (" +
                normal_state_code(doc_.seller.state_code.value) + ") and the place of supply (" +
                normal_state_code(doc_.buyer.place_of_supply.value) +
                ") differ; the flag is for a supply within a state");
      }
    }
    if (transaction.ecom_gstin.given && doc_.seller.gstin.given &&
        transaction.ecom_gstin.value == doc_.seller.gstin.value) {
      add("TranDtls.EcmGstin", Severity::error, 2299,
          "EcmGstin " + transaction.ecom_gstin.value +
              " is the seller's own GSTIN; it names the e-commerce operator the supply goes "
              "through");
    }
    // Only a block with no known member and no extra member counts as empty.
    if (doc_.export_details.given && b2b && doc_.export_details.extras.empty() &&
        export_details_empty()) {
      add("ExpDtls", Severity::warning, 0,
          "ExpDtls is given empty on a B2B supply; the portal ignores it");
    }
  }

  bool export_details_empty() const {
    const ExportDetails& e = doc_.export_details;
    return !e.shipping_bill_no.given && !e.shipping_bill_date.given && !e.port.given &&
           !e.refund_claim.given && !e.foreign_currency.given && !e.country_code.given &&
           !e.export_duty.given;
  }

  void check_items() {
    const TaxTreatment& treatment = pricing_.treatment;
    for (std::size_t i = 0; i < doc_.items.size(); ++i) {
      const Item& item = doc_.items[i];
      const auto path = [i](std::string_view name) { return member_path(i, name); };
      // Each item is compared with every earlier one and stops at the first match, so a repeated
      // SlNo is reported on the later item, once.
      for (std::size_t j = 0; j < i; ++j) {
        if (item.serial_no.given && doc_.items[j].serial_no.value == item.serial_no.value) {
          add(path("SlNo"), Severity::error, 2233,
              "SlNo " + quoted_text(item.serial_no.value) +
                  " is also the serial number of ItemList[" + std::to_string(j) + "]");
          break;
        }
      }
      check_hsn(i, item);
      check_goods(i, item);
      if (item.gst_rate.given && !accepted_gst_rate(item.gst_rate.value)) {
        add(path("GstRt"), Severity::error, 2240,
            "GstRt " + fine_text(item.gst_rate.value) +
                " is not a rate the portal accepts (0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, "
                "28, 40)");
      }
      if (!item.quantity.given && !item.total_amount.given) {
        add(path("Qty"), Severity::error, 0,
            "neither Qty nor TotAmt is given, so the line's amount is unknown");
      }
      // Pricing may hold fewer lines than the document; lines past its end get only the checks
      // above.
      if (i >= pricing_.items.size()) continue;
      const ItemPrice& line = pricing_.items[i];
      if (item.quantity.given) check_line_amount(i, item, line);
      // A given AssAmt is compared with the computed one; a missing AssAmt is checked by compare
      // against the schema's range.
      compare(
          i, "AssAmt", item.assessable_amount, line.assessable, [] { return "TotAmt − Discount"; },
          Severity::error, 2193);
      // Without the rate or the treatment the line's taxes are unknown; the
      // missing member is the one finding, and what depends on it waits.
      if (!line.taxes_known) continue;
      check_item_taxes(i, item, line, treatment);
      const std::int64_t item_value = item.total_item_value.value;
      // Where the treatment allows TotItemVal without tax, a given value inside the band of the
      // tax-free value, and not equal to the taxed one, is accepted and not compared.
      if (!(treatment.item_value_may_exclude_tax && item.total_item_value.given &&
            within_band(item_value, line.item_value_without_tax) &&
            item_value != line.item_value)) {
        compare(
            i, "TotItemVal", item.total_item_value, line.item_value,
            [] { return "AssAmt + taxes + cesses + OthChrg"; }, Severity::error, 2194);
      }
    }
  }

  // The portal no longer checks a line's amount against its quantity times
  // its price (a value-only note carries Qty 0, and ERPs round a line's
  // amount their own way), so a difference is a warning; a product beyond the
  // schema's range of an amount is still an error.
  void check_line_amount(std::size_t i, const Item& item, const ItemPrice& line) {
    // Built only when a message needs it.
    const auto product = [&] {
      return "Qty " + fine_text(item.quantity.value) + " × UnitPrice " +
             fine_text(item.unit_price.value);
    };
    // A product beyond the largest amount ends the check with an error, whatever TotAmt says.
    if (line.total_amount > kMaxMoney) {
      add(member_path(i, "TotAmt"), Severity::error, 0,
          product() + " is beyond " + money_text(kMaxMoney) +
              ", the largest amount the schema allows");
      return;
    }
    // Nothing to say when TotAmt is left out or equals the product; otherwise the difference is
    // given as an absolute amount.
    if (!item.total_amount.given || item.total_amount.value == line.total_amount) return;
    const std::int64_t difference = item.total_amount.value - line.total_amount;
    add(member_path(i, "TotAmt"), Severity::warning, 0,
        "TotAmt " + money_text(item.total_amount.value) + " differs from " + product() + " = " +
            money_text(line.total_amount) + " by " +
            money_text(difference < 0 ? -difference : difference));
  }

  // Goods carry a quantity and a unit of the portal's UQC master; services
  // may leave both out.
  void check_goods(std::size_t i, const Item& item) {
    // The unit is checked whenever given, services included.
    if (item.unit.given) check_unit(i, item.unit.value);
    // Qty and Unit are required only when IsServc is exactly "N"; with IsServc missing, neither is
    // asked for.
    if (item.is_service.value != "N") return;
    if (!item.quantity.given) {
      add(member_path(i, "Qty"), Severity::error, 2238, "Qty is required for goods (IsServc N)");
    }
    if (!item.unit.given) {
      add(member_path(i, "Unit"), Severity::error, 2239, "Unit is required for goods (IsServc N)");
    }
  }

  void check_unit(std::size_t i, const std::string& unit) {
    if (is_uqc(unit)) return;
    const std::string_view hint = uqc_hint(unit);
    // A unit of the wrong length or form is told by the schema check, unless
    // it is a common spelling whose code can be named.
    if (hint.empty() && (unit.size() < 3 || unit.size() > 8 || !all_letters(unit))) return;
    std::string message = "Unit " + quoted_text(unit) + " is not a code of the portal's UQC master";
    if (!hint.empty()) {
      message += "; ";
      message += hint;
      message +=
          " is the code for it (some GSPs rewrite the common spellings before the portal "
          "sees them, the portal itself does not)";
    }
    add(member_path(i, "Unit"), Severity::error, 2177, std::move(message));
  }

  void check_hsn(std::size_t i, const Item& item) {
    const auto base = [i] { return member_path(i, "HsnCd"); };
    if (!item.hsn.given) return;
    const std::string& hsn = item.hsn.value;
    // Anything not of 4 to 8 digits is left to the schema walk.
    if (!all_digits(hsn) || hsn.size() < 4 || hsn.size() > 8) return;  // told by the schema check
    // Only 4, 6 or 8 digits: 5 or 7 draw 2176.
    if (hsn.size() != 4 && hsn.size() != 6 && hsn.size() != 8) {
      add(base(), Severity::error, 2176,
          "HsnCd " + quoted_text(hsn) + " has " + std::to_string(hsn.size()) +
              " digits; an HSN or SAC code has 4, 6 or 8");
      return;
    }
    if (hsn.find_first_not_of('0') == std::string::npos) {
      add(base(), Severity::error, 2176, "HsnCd " + quoted_text(hsn) + " is all zeros");
      return;
    }
    // A code starting with "99" is a SAC, a service's. Its disagreement with IsServc is reported
    // both ways, and a missing IsServc matches neither.
    const bool sac = hsn.compare(0, 2, "99") == 0;
    if (item.is_service.value == "Y" && !sac) {
      add(base(), Severity::error, 3048,
          "HsnCd " + quoted_text(hsn) +
              " is a goods code, but IsServc is Y; services carry a SAC code (99...)");
    } else if (item.is_service.value == "N" && sac) {
      add(base(), Severity::error, 3047,
          "HsnCd " + quoted_text(hsn) + " is a SAC code (99...) of a service, but IsServc is N");
    }
  }

  void check_item_taxes(std::size_t i, const Item& item, const ItemPrice& line,
                        const TaxTreatment& treatment) {
    // Credit and debit notes: the portal does not check these, so neither
    // does a difference stop the document here.
    const Severity severity = treatment.taxes_unchecked ? Severity::warning : Severity::error;
    const auto rate = [&] { return "GstRt " + fine_text(item.gst_rate.value) + " % of AssAmt"; };
    if (treatment.igst) {
      // On a supply without payment of tax, an IgstAmt given as 0 or as the rate of the assessable
      // amount in use is accepted without comparison. Any other value is compared with the
      // computed one.
      if (!(treatment.without_payment && item.igst_amount.given &&
            (item.igst_amount.value == 0 ||
             item.igst_amount.value ==
                 tax_amount(used_assessable(item, line), item.gst_rate.value)))) {
        compare(
            i, "IgstAmt", item.igst_amount, line.igst,
            [&] {
              return treatment.without_payment ? "0 (supply without payment of tax)" : rate();
            },
            severity, 2235);
      }
      // Under IgstOnIntra Y a nonzero CGST or SGST gets 2294; otherwise 2174.
      const bool flagged = doc_.transaction.igst_on_intra.value == "Y";
      for (auto [name, field] :
           {std::pair{"CgstAmt", &item.cgst_amount}, std::pair{"SgstAmt", &item.sgst_amount}}) {
        if (field->given && field->value != 0) {
          add(member_path(i, name), Severity::error, flagged ? 2294 : 2174,
              std::string(name) + " " + money_text(field->value) +
                  " on a supply that carries IGST (" + igst_reason() + "); CGST and SGST are 0");
        }
      }
    } else {
      if (item.igst_amount.given && item.igst_amount.value != 0) {
        add(member_path(i, "IgstAmt"), Severity::error, 2172,
            "IgstAmt " + money_text(item.igst_amount.value) +
                " on an intra-state supply (seller and place of supply both in state " +
                normal_state_code(doc_.seller.state_code.value) +
                "); CGST and SGST apply, or IgstOnIntra Y");
      }
      // CGST and SGST are each compared with the computed half, and must also equal each other
      // (2227).
      const auto half = [&] { return "half of " + rate(); };
      compare(i, "CgstAmt", item.cgst_amount, line.cgst, half, severity, 2234);
      compare(i, "SgstAmt", item.sgst_amount, line.sgst, half, severity, 2234);
      if (item.cgst_amount.given && item.sgst_amount.given &&
          item.cgst_amount.value != item.sgst_amount.value) {
        add(member_path(i, "SgstAmt"), Severity::error, 2227,
            "SgstAmt " + money_text(item.sgst_amount.value) + " differs from CgstAmt " +
                money_text(item.cgst_amount.value) + "; each is half the rate and they are equal");
      }
    }
    // Cess is compared only when the item gives its rate or its amount.
    if (item.cess_rate.given || item.cess_amount.given) {
      compare(
          i, "CesAmt", item.cess_amount, line.cess, [] { return "CesRt % of AssAmt"; }, severity,
          2266);
    }
    if (item.state_cess_rate.given || item.state_cess_amount.given) {
      compare(
          i, "StateCesAmt", item.state_cess_amount, line.state_cess,
          [] { return "StateCesRt % of AssAmt"; }, severity, 2267);
    }
  }

  // The document's own AssAmt when given, else the computed one.
  static std::int64_t used_assessable(const Item& item, const ItemPrice& line) {
    return item.assessable_amount.given ? item.assessable_amount.value : line.assessable;
  }

  // The reason printed in the CGST/SGST finding: the supply type itself unless it is B2B or DEXP,
  // then the flag, then the two states.
  std::string igst_reason() const {
    const std::string& supply = doc_.transaction.supply_type.value;
    if (supply != "B2B" && supply != "DEXP") return supply;
    if (doc_.transaction.igst_on_intra.value == "Y") return "IgstOnIntra Y";
    return "seller in state " + normal_state_code(doc_.seller.state_code.value) +
           ", place of supply " + normal_state_code(doc_.buyer.place_of_supply.value);
  }

  void check_totals() {
    // Without ValDtls every total is left out, and what pricing would fill
    // in must still fall inside the schema's range.
    // Sums over lines whose amounts or taxes are unknown would only repeat
    // the line's own finding.
    if (!pricing_.totals_known) return;
    const ValueDetails& values = doc_.values;
    const auto sum_of = [](const char* what) {
      return [what] { return std::string("the sum of the items' ") + what; };
    };
    compare(kTotals, "AssVal", values.assessable, pricing_.assessable, sum_of("AssAmt"),
            Severity::error, 2182);
    // The tax totals need every line's taxes; AssVal above needs only the amounts.
    if (!pricing_.taxes_known) return;
    compare(kTotals, "CgstVal", values.cgst, pricing_.cgst, sum_of("CgstAmt"), Severity::error,
            2183);
    compare(kTotals, "SgstVal", values.sgst, pricing_.sgst, sum_of("SgstAmt"), Severity::error,
            2184);
    compare(kTotals, "IgstVal", values.igst, pricing_.igst, sum_of("IgstAmt"), Severity::error,
            2185);
    compare(kTotals, "CesVal", values.cess, pricing_.cess, sum_of("CesAmt and CesNonAdvlAmt"),
            Severity::error, 2186);
    compare(kTotals, "StCesVal", values.state_cess, pricing_.state_cess,
            sum_of("StateCesAmt and StateCesNonAdvlAmt"), Severity::error, 2187);
    compare(
        kTotals, "TotInvVal", values.total_invoice, pricing_.total_invoice,
        [] { return "the items' TotItemVal + OthChrg − Discount + RndOffAmt"; }, Severity::error,
        2189);
  }

  void check_portal_answer() {
    // Nothing is said when no Irn is given or it matches this document.
    if (!doc_.irn.given || is_document_irn(doc_, doc_.irn.value)) return;
    // When the document's own IRN cannot be worked out, a different Irn draws no warning.
    if (const auto irn = document_irn(doc_)) {
      add("Irn", Severity::warning, 0,
          "Irn " + quoted_text(doc_.irn.value) +
              " is not the IRN of this seller, year, type and number (" + *irn + ")");
    }
  }

  // A value the document gives against the one computed: outside the
  // portal's tolerance band it is `severity`, inside it a warning, equal it is
  // nothing. The path and the words for how the value is computed are only
  // made when there is something to say, as most values agree.
  template <typename How>
  void compare(std::size_t item, std::string_view name, const Number& given, std::int64_t computed,
               How how, Severity severity, int code) {
    // A value left out is filled in as computed, so here only the computed value's range is
    // checked; the message gives how it was computed.
    if (!given.given) {
      // Pricing fills the value in as computed, and the schema's range then
      // holds for it as for one given: a discount beyond the line's amount
      // must not pass the check and fail once priced.
      if (computed < 0 || computed > kMaxMoney) {
        add(member_path(item, name), Severity::error, 0,
            std::string(name) + " is not given, and " + std::string(how()) + " = " +
                money_text(computed) + " is outside 0.00 to " + money_text(kMaxMoney));
      }
      return;
    }
    // Equal values, the common case, return before any text is built.
    if (given.value == computed) return;
    const std::int64_t difference = given.value - computed;
    // Inside the band the finding is a warning with code 0; outside it, the caller's severity and
    // code.
    const ToleranceBand band = tolerance_band(computed);
    const bool within = given.value >= band.low && given.value <= band.high;
    std::string message = std::string(name) + " " + money_text(given.value) + " differs from " +
                          std::string(how()) + " = " + money_text(computed) + " by " +
                          money_text(difference < 0 ? -difference : difference);
    message += within ? ", within" : ", outside";
    message +=
        " the portal's tolerance of " + money_text(band.low) + " to " + money_text(band.high);
    add(member_path(item, name), within ? Severity::warning : severity, within ? 0 : code,
        std::move(message));
  }

  // The same band test as compare, with no finding.
  static bool within_band(std::int64_t given, std::int64_t computed) {
    const ToleranceBand band = tolerance_band(computed);
    return given >= band.low && given <= band.high;
  }

  // "ItemList[2].HsnCd", or "ValDtls.AssVal" for kTotals.
  static constexpr std::size_t kTotals = static_cast<std::size_t>(-1);
  static std::string member_path(std::size_t item, std::string_view name) {
    std::string path =
        item == kTotals ? std::string("ValDtls") : "ItemList[" + std::to_string(item) + "]";
    path += '.';
    path += name;
    return path;
  }

  const Document& doc_;
  const Pricing& pricing_;
  const CheckOptions& options_;
  std::vector<Finding>& findings_;
  std::size_t first_own_;
  std::size_t uncomputed_count_ = 0;
  std::string uncomputed_;
};

}  // namespace

// The band runs from one rupee below the computed value's whole rupee to one above its rounded-up
// rupee. 12345 paise gives 12200 to 12500; 12300 gives 12200 to 12400; -150 gives -300 to 0.
ToleranceBand tolerance_band(std::int64_t computed_paise) {
  // Whole rupees rounded down and up; computed values are held within
  // ±kComputedLimit, so neither step can wrap.
  const std::int64_t floor_rupees =
      computed_paise >= 0 ? computed_paise / 100 : -((-computed_paise + 99) / 100);
  const std::int64_t ceil_rupees =
      floor_rupees * 100 == computed_paise ? floor_rupees : floor_rupees + 1;
  return ToleranceBand{(floor_rupees - 1) * 100, (ceil_rupees + 1) * 100};
}

// A view of the same table accepted_gst_rate searches.
std::span<const std::int64_t> accepted_gst_rates() { return kAcceptedRates; }

bool accepted_gst_rate(std::int64_t rate_milli) {
  return std::find(std::begin(kAcceptedRates), std::end(kAcceptedRates), rate_milli) !=
         std::end(kAcceptedRates);
}

// Recognises run's uncomputed-values warning by its fixed pieces, whatever count, paths and pricer
// name sit among them.
bool is_uncomputed_notice(const Finding& finding) {
  return finding.severity == Severity::warning && finding.path == "$" &&
         finding.message.find(kUncomputedMiddle) != std::string::npos &&
         finding.message.ends_with(kUncomputedEnd);
}

void check_document(const Document& doc, const Pricing& pricing, const CheckOptions& options,
                    std::vector<Finding>& findings) {
  // Findings already in the vector are taken as reading's; those this call adds follow them.
  Checker(doc, pricing, options, findings).run();
}

}  // namespace einvoice
