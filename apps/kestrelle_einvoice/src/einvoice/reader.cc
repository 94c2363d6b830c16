#include "einvoice/reader.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "base/json_string.h"
#include "base/utf8.h"
#include "einvoice/decimal.h"
#include "einvoice/json_text.h"
#include "einvoice/json_types.h"
#include "einvoice/syntax.h"
#include "einvoice/text_rules.h"

using base::append_json_string;
using base::JsonStrings;
using base::utf8_prefix;

namespace einvoice {

namespace od = simdjson::ondemand;

namespace {

class PartReader;
struct Member;

// How one member of a part is read: a pointer to the member within the part
// (as an offset from the part), what it needs besides (a number's decimals,
// a kept member's kind, the items' flag), whether the schema requires it, and
// the function that reads it.
using MemberRead = void (*)(PartReader&, od::value&, const Member&, char* part);
template <typename Field>
void read_member(PartReader& reader, od::value& value, const Member& member, char* part);

struct Member {
  std::string_view name;
  std::ptrdiff_t offset;
  long arg;
  bool required;
  MemberRead read;
  // The name's first eight bytes, and when longer its next eight and its last
  // eight, as words: a name in the document's text is matched with a load or
  // three.
  std::uint64_t head = 0, middle = 0, tail = 0;
};

// Eight bytes from `at`, read as they lie in memory.
std::uint64_t word_at(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The first `size` (0 to 8) bytes of `word` as read by word_at, the others zero.
std::uint64_t first_bytes(std::uint64_t word, std::size_t size) {
  if (size >= 8) return word;
  const std::uint64_t low = (std::uint64_t{1} << (8 * size)) - 1;
  if constexpr (std::endian::native == std::endian::little) return word & low;
  return word & ~(~std::uint64_t{0} >> (8 * size));
}

void set_words(Member& member) {
  const std::string_view name = member.name;
  char head[8] = {};
  std::memcpy(head, name.data(), std::min<std::size_t>(name.size(), 8));
  member.head = word_at(head);
  if (name.size() > 8) member.tail = word_at(name.data() + name.size() - 8);
  if (name.size() > 16) member.middle = word_at(name.data() + 8);
}

// Whether the raw member name at `key`, which the parser's padding lets be
// read eight bytes past wherever it ends, is `member`'s name followed by its
// closing quote. A schema name holds neither quote nor backslash, so equal
// bytes and then a quote are the whole name, unescaped.
inline bool raw_name_is(const Member& member, const char* key) {
  const std::size_t size = member.name.size();
  if (key[size] != '"' || first_bytes(word_at(key), size) != member.head) return false;
  if (size <= 8) return true;
  if (word_at(key + size - 8) != member.tail) return false;
  if (size <= 16) return true;
  return word_at(key + 8) == member.middle &&
         (size <= 24 || std::memcmp(key, member.name.data(), size) == 0);
}

// The members of a part as `describe` lists them, found once per kind of
// part, so that reading a member is a lookup and one call. A computed member
// counts as optional: pricing fills it in.
struct MemberCollector {
  const char* base;
  std::vector<Member> members;

  template <typename Field>
  void add(std::string_view name, const Field& field, long arg, bool required) {
    members.push_back(Member{name, reinterpret_cast<const char*>(&field) - base, arg, required,
                             &read_member<Field>});
    set_words(members.back());
  }
  void text(std::string_view name, Text& field, const TextRule& rule, std::string_view) {
    add(name, field, 0, rule.required);
  }
  void number(std::string_view name, Number& field, const NumberRule& rule, std::string_view) {
    add(name, field, rule.decimals, rule.required && !rule.computed);
  }
  template <typename Part>
  void object(std::string_view name, Part& part, bool required, std::string_view) {
    add(name, part, 0, required);
  }
  void items(std::string_view name, std::vector<Item>& items, bool& given, std::string_view) {
    add(name, items, reinterpret_cast<const char*>(&given) - reinterpret_cast<const char*>(&items),
        true);
  }
  void raw(std::string_view name, Raw& field, char kind, std::string_view) {
    add(name, field, kind, false);
  }
};

// The members of one kind of part and a perfect hash of their names: a
// name's length and first eight bytes pick one slot, so that a name out of
// the schema's order costs one multiplication and one comparison.
struct MemberTable {
  static constexpr int kSlotBits = 6;
  static constexpr std::uint8_t kEmpty = 0xff;
  std::vector<Member> members;
  std::size_t id = 0;  // which kind of part, from 0
  std::uint64_t multiplier = 0;
  std::array<std::uint8_t, std::size_t{1} << kSlotBits> slots{};

  std::size_t slot(std::uint64_t head, std::size_t size) const {
    return static_cast<std::size_t>(((head ^ size) * multiplier) >> (64 - kSlotBits));
  }
};

// A number for each kind of part, in the order their tables are made.
std::size_t next_kind() {
  static std::atomic<std::size_t> kinds{0};
  return kinds++;
}

template <typename Part>
MemberTable collect_members(Part part) {
  MemberCollector collector{reinterpret_cast<const char*>(&part), {}};
  part.describe(collector);
  MemberTable table;
  table.id = next_kind();
  table.members = std::move(collector.members);
  // Odd multipliers in turn until no two names share a slot; a part has
  // about thirty members in sixty-four slots, so a few thousand tries find
  // one. Should none be found (two names alike in length and first eight
  // bytes), a slot keeps its first name and the others are found by a search.
  std::uint64_t seed = 0x9e3779b97f4a7c15;
  for (int tries = 0; tries < 1000000; ++tries, seed += 0x632be59bd9b4e019) {
    table.multiplier = seed | 1;
    table.slots.fill(MemberTable::kEmpty);
    bool perfect = true;
    for (std::size_t i = 0; i < table.members.size(); ++i) {
      std::uint8_t& slot =
          table.slots[table.slot(table.members[i].head, table.members[i].name.size())];
      if (slot == MemberTable::kEmpty) {
        slot = static_cast<std::uint8_t>(i);
      } else {
        perfect = false;
      }
    }
    if (perfect) break;
  }
  return table;
}

template <typename Part>
const MemberTable& members_of(const Part&) {
  static const MemberTable table = collect_members(Part{});
  return table;
}

const MemberTable& members_of(const Party& party) {
  static const std::array<MemberTable, 4> tables = {
      collect_members(Party{PartyRole::seller}), collect_members(Party{PartyRole::buyer}),
      collect_members(Party{PartyRole::dispatch}), collect_members(Party{PartyRole::ship})};
  return tables[static_cast<std::size_t>(party.role)];
}

// The length of the raw member name at `key` up to its closing quote, or
// npos when a backslash comes first (an escaped name, to be unescaped). The
// parser's padding lets a word be read past the name's end.
std::size_t raw_name_size(const char* key) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    for (std::size_t at = 0;; at += 8) {
      const std::uint64_t word = word_at(key + at);
      const std::uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
      // The lowest byte flagged is the first zero byte of each.
      const std::uint64_t found =
          ((quote - kOnes) & ~quote & kHighs) | ((backslash - kOnes) & ~backslash & kHighs);
      if (found != 0) {
        const std::size_t size = at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        return key[size] == '"' ? size : std::string_view::npos;
      }
    }
  } else {
    std::size_t size = 0;
    while (key[size] != '"' && key[size] != '\\') ++size;
    return key[size] == '"' ? size : std::string_view::npos;
  }
}

std::string quoted(std::string_view text) {
  std::string out;
  append_json_string(out, utf8_prefix(text, 60), JsonStrings::document);
  if (text.size() > 60) out.insert(out.size() - 1, "...");
  return out;
}

// Members the portal adds to a document when it registers it: its signed
// answer carries them besides the request's members, so a document that
// carries the answer (Irn, AckNo and AckDt) is not warned about them.
template <typename Part>
bool answer_member(std::string_view name) {
  if constexpr (std::is_same_v<Part, Item>) {
    return name == "ItemNo";
  } else if constexpr (std::is_same_v<Part, Document>) {
    return name == "Remarks" || name == "InfoDtls";
  } else {
    return false;
  }
}

// Which member came after which in the last object of each kind of part:
// the documents of a batch mostly share one shape, optional members left out
// alike, so the member after the last one read is mostly the one predicted.
// Member 64 stands for the start of the object.
struct MemberOrder {
  static constexpr std::size_t kKinds = 16, kStart = 64;
  std::array<std::array<std::uint8_t, kStart + 1>, kKinds> next;
  MemberOrder() {
    for (auto& kind : next) {
      for (std::size_t i = 0; i < kStart; ++i) kind[i] = static_cast<std::uint8_t>(i + 1);
      kind[kStart] = 0;
    }
  }
};

// Reads the members of objects into the parts of a Document, adding the
// findings about form as it goes. A fault of the fast parser (text that is
// not JSON) stops the reading; the caller then locates it.
class PartReader {
 public:
  PartReader(std::vector<Finding>& findings, MemberOrder& order)
      : findings_(findings), order_(order) {}

  // Items of the document read so far; those past it are left from the last
  // document, for reuse.
  std::size_t items_used() const { return items_used_; }

  // The findings (as indexes) that warn of the portal's answer members; they
  // are dropped once the whole document shows it is that answer.
  const std::vector<std::size_t>& answer_findings() const { return answer_findings_; }

  simdjson::error_code error = simdjson::SUCCESS;

  // A finding at the member being read. Its path is spelt out only here, as
  // findings are few and members many.
  void add(Severity severity, std::string message) {
    std::string path;
    for (std::size_t i = 0; i < std::min(steps_, path_.size()); ++i) {
      if (path_[i].name.data() == nullptr) {
        path += '[';
        path += std::to_string(path_[i].index);
        path += ']';
      } else {
        if (!path.empty()) path += '.';
        path += path_[i].name;
      }
    }
    if (path.empty()) path = "$";
    findings_.push_back(Finding{std::move(path), severity, 0, std::move(message)});
  }

  // The member a name in the document stands for, or nullptr. The portal
  // reads member names without regard to case, and ERPs rely on it (GSTIN for
  // Gstin), so a name that matches only that way is read, with a warning.
  const Member* find_member(const MemberTable& table, od::field& field, std::string_view& key,
                            bool& case_differs) {
    const std::vector<Member>& members = table.members;
    const char* raw = field.key().raw();
    const std::size_t size = raw_name_size(raw);
    if (size != std::string_view::npos) {
      key = std::string_view(raw, size);
      const std::uint8_t index = table.slots[table.slot(first_bytes(word_at(raw), size), size)];
      if (index != MemberTable::kEmpty && members[index].name.size() == size &&
          raw_name_is(members[index], raw)) {
        return &members[index];
      }
      for (const Member& member : members) {
        if (member.name == key) return &member;
      }
    } else if ((error = field.unescaped_key().get(key))) {
      return nullptr;
    } else {
      for (const Member& member : members) {
        if (member.name == key) return &member;
      }
    }
    for (const Member& member : members) {
      if (equal_ignoring_case(member.name, key)) {
        case_differs = true;
        return &member;
      }
    }
    return nullptr;
  }

  template <typename Part>
  void read_object(od::object object, Part& part) {
    const MemberTable& table = members_of(part);
    const std::vector<Member>& members = table.members;
    std::uint64_t seen = 0;
    // Kinds past the array's (there are fewer) would share a row, costing
    // only predictions.
    std::array<std::uint8_t, MemberOrder::kStart + 1>& next =
        order_.next[table.id % MemberOrder::kKinds];
    std::size_t previous = MemberOrder::kStart;
    for (auto field_result : object) {
      od::field field;
      if ((error = std::move(field_result).get(field))) return;
      std::string_view key;
      bool case_differs = false;
      // The predicted member is tried first, on the name as it lies in the text.
      const Member* member = nullptr;
      const std::size_t predicted = next[previous];
      if (predicted < members.size() && raw_name_is(members[predicted], field.key().raw())) {
        member = &members[predicted];
        key = member->name;
      } else {
        member = find_member(table, field, key, case_differs);
        if (error) return;
      }
      enter(member ? member->name : key);
      od::value value = field.value();
      if (!member) {
        if (answer_member<Part>(key)) answer_findings_.push_back(findings_.size());
        add(Severity::warning,
            "member " + quoted(key) + " is not in the e-invoice schema; it is kept as given");
        ExtraMember extra;
        extra.name.assign(key);
        copy_json(value, extra.json, depth_);
        part.extras.push_back(std::move(extra));
      } else {
        const auto index = static_cast<std::size_t>(member - members.data());
        if (seen & (std::uint64_t{1} << index)) {
          add(Severity::error,
              "member " + quoted(key) +
                  " appears more than once; which one the portal reads is not defined");
          std::string ignored;
          copy_json(value, ignored, depth_);
        } else {
          seen |= std::uint64_t{1} << index;
          next[previous] = static_cast<std::uint8_t>(index);
          previous = index;
          if (case_differs) {
            add(Severity::warning, "member " + quoted(key) + " is read as " + quoted(member->name) +
                                       ", the schema's spelling");
          }
          member->read(*this, value, *member, reinterpret_cast<char*>(&part));
        }
      }
      leave();
      if (error) return;
    }
  }

  // The value as JSON text, checked on the way (strings unescape, numbers
  // follow the grammar). `depth` is the nesting of the value's container;
  // deeper text than the limit stops the reading (and is then located), so
  // the walk's recursion is bounded whatever the document holds.
  void copy_json(od::value value, std::string& out, int depth) {
    od::json_type type;
    if ((error = value.type().get(type))) return;
    switch (type) {
      case od::json_type::object: {
        if (depth + 1 > kMaxNesting) {
          error = simdjson::DEPTH_ERROR;
          return;
        }
        od::object object;
        if ((error = value.get_object().get(object))) return;
        out += '{';
        bool first = true;
        for (auto field_result : object) {
          od::field field;
          std::string_view key;
          if ((error = std::move(field_result).get(field)) ||
              (error = field.unescaped_key().get(key)))
            return;
          if (!first) out += ',';
          first = false;
          append_json_string(out, key, JsonStrings::document);
          out += ':';
          copy_json(field.value(), out, depth + 1);
          if (error) return;
        }
        out += '}';
        return;
      }
      case od::json_type::array: {
        if (depth + 1 > kMaxNesting) {
          error = simdjson::DEPTH_ERROR;
          return;
        }
        od::array array;
        if ((error = value.get_array().get(array))) return;
        out += '[';
        bool first = true;
        for (auto element : array) {
          od::value item;
          if ((error = std::move(element).get(item))) return;
          if (!first) out += ',';
          first = false;
          copy_json(item, out, depth + 1);
          if (error) return;
        }
        out += ']';
        return;
      }
      case od::json_type::string: {
        std::string_view text;
        if ((error = value.get_string().get(text))) return;
        append_json_string(out, text, JsonStrings::document);
        return;
      }
      case od::json_type::number: {
        const std::string_view token = trim_trailing_space(value.raw_json_token());
        if (!is_json_number(token)) {
          error = simdjson::NUMBER_ERROR;
          return;
        }
        out += token;
        return;
      }
      case od::json_type::boolean: {
        bool flag;
        if ((error = value.get_bool().get(flag))) return;
        out += flag ? "true" : "false";
        return;
      }
      case od::json_type::null:
        bool null = false;
        if ((error = value.is_null().get(null))) return;
        if (!null) error = simdjson::INCORRECT_TYPE;
        out += "null";
        return;
    }
  }

  // Whether `value` has the JSON type a member takes; a finding if not. A
  // null reads as absent, as the portal reads it: a warning for an optional
  // member, and nothing for a required one, whose absence the checks report.
  bool type_is(od::value& value, od::json_type wanted, const Member& member) {
    od::json_type type;
    if ((error = value.type().get(type))) return false;
    if (type == wanted) return true;
    if (type == od::json_type::null) {
      if ((error = confirm_null(value))) return false;
      if (!member.required) {
        add(Severity::warning, std::string(member.name) + " is null; read as absent");
      }
      return false;
    }
    std::string message = "member " + quoted(member.name) + " is " + json_type_name(type);
    if (type == od::json_type::string && wanted == od::json_type::number) {
      std::string_view text;
      if ((error = value.get_string().get(text))) return false;
      message += " (" + quoted(text) + ")";
    } else if (type == od::json_type::number) {
      const std::string_view token = trim_trailing_space(value.raw_json_token());
      if (!is_json_number(token)) {
        error = simdjson::NUMBER_ERROR;
        return false;
      }
      message += " (" + std::string(token) + ")";
    }
    message += "; the schema takes ";
    message += json_type_name(wanted);
    add(Severity::error, std::move(message));
    // The parser checks only what is read, so the value is read through to
    // be sure it is JSON.
    const bool read_already = type == od::json_type::number ||
                              (type == od::json_type::string && wanted == od::json_type::number);
    if (!read_already) {
      std::string ignored;
      copy_json(value, ignored, depth_);
    }
    return false;
  }

  // Each member is first read as the type it takes; only a value of another
  // type is looked at again, for the finding.
  void read_text(od::value& value, const Member& member, Text& field) {
    std::string_view text;
    error = value.get_string().get(text);
    if (error == simdjson::INCORRECT_TYPE) {
      error = simdjson::SUCCESS;
      type_is(value, od::json_type::string, member);
      return;
    }
    if (error) return;
    field.value.assign(text);
    field.given = true;
  }

  void read_number(od::value& value, const Member& member, Number& field) {
    const std::string_view token = trim_trailing_space(value.raw_json_token());
    if (token.empty() || !(token[0] == '-' || (token[0] >= '0' && token[0] <= '9'))) {
      type_is(value, od::json_type::number, member);
      return;
    }
    const int decimals = static_cast<int>(member.arg);
    const std::string_view name = member.name;
    const ParsedNumber parsed = parse_decimal(token, decimals);
    switch (parsed.problem) {
      case NumberProblem::none:
        field.value = parsed.value;
        field.given = true;
        return;
      case NumberProblem::not_a_number:
        error = simdjson::NUMBER_ERROR;
        return;
      case NumberProblem::too_many_decimals:
        add(Severity::error, std::string(name) + " " + std::string(token) + " has more than " +
                                 std::to_string(decimals) + " decimals; the schema allows " +
                                 std::to_string(decimals));
        return;
      case NumberProblem::too_large:
        add(Severity::error,
            std::string(name) + " " + std::string(token) + " is too large for the schema");
        return;
    }
  }

  template <typename Part>
  void read_part(od::value& value, const Member& member, Part& part) {
    od::object object;
    error = value.get_object().get(object);
    if (error == simdjson::INCORRECT_TYPE) {
      error = simdjson::SUCCESS;
      type_is(value, od::json_type::object, member);
      return;
    }
    if (error) return;
    part.given = true;
    ++depth_;
    read_object(object, part);
    --depth_;
  }

  void read_items(od::value& value, const Member& member, std::vector<Item>& items, bool& given) {
    od::array array;
    error = value.get_array().get(array);
    if (error == simdjson::INCORRECT_TYPE) {
      error = simdjson::SUCCESS;
      type_is(value, od::json_type::array, member);
      return;
    }
    if (error) return;
    given = true;
    ++depth_;
    std::size_t index = 0;
    for (auto element : array) {
      od::value item_value;
      if ((error = std::move(element).get(item_value))) break;
      enter(index++);
      od::json_type type;
      if ((error = item_value.type().get(type))) break;
      if (type != od::json_type::object) {
        add(Severity::error,
            std::string("an item is ") + json_type_name(type) + "; the schema takes an object");
        std::string ignored;
        copy_json(item_value, ignored, depth_);
      } else {
        od::object object;
        if ((error = item_value.get_object().get(object))) break;
        if (items_used_ < items.size()) {
          clear(items[items_used_]);
        } else {
          items.emplace_back();
        }
        ++depth_;
        read_object(object, items[items_used_++]);
        --depth_;
      }
      leave();
      if (error) break;
    }
    --depth_;
  }

  void read_raw(od::value& value, const Member& member, Raw& field) {
    const char kind = static_cast<char>(member.arg);
    if (!type_is(value, kind == '{' ? od::json_type::object : od::json_type::array, member)) return;
    field.json.clear();
    copy_json(value, field.json, depth_);
    field.given = true;
  }

 private:
  std::vector<Finding>& findings_;
  MemberOrder& order_;
  // The path of the member being read: names, and items' indexes (a step
  // without a name). The schema nests three deep; deeper steps are not kept.
  struct Step {
    std::string_view name;
    std::size_t index = 0;
  };
  std::array<Step, 8> path_;
  std::size_t steps_ = 0;
  void enter(std::string_view name) {
    if (steps_ < path_.size()) path_[steps_] = Step{name, 0};
    ++steps_;
  }
  void enter(std::size_t index) {
    if (steps_ < path_.size()) path_[steps_] = Step{{}, index};
    ++steps_;
  }
  void leave() { --steps_; }
  std::size_t items_used_ = 0;
  int depth_ = 1;  // the nesting of the object being read; the document is 1
  std::vector<std::size_t> answer_findings_;
};

template <typename Field>
void read_member(PartReader& reader, od::value& value, const Member& member, char* part) {
  char* field = part + member.offset;
  if constexpr (std::is_same_v<Field, Text>) {
    reader.read_text(value, member, *reinterpret_cast<Text*>(field));
  } else if constexpr (std::is_same_v<Field, Number>) {
    reader.read_number(value, member, *reinterpret_cast<Number*>(field));
  } else if constexpr (std::is_same_v<Field, std::vector<Item>>) {
    reader.read_items(value, member, *reinterpret_cast<std::vector<Item>*>(field),
                      *reinterpret_cast<bool*>(field + member.arg));
  } else if constexpr (std::is_same_v<Field, Raw>) {
    reader.read_raw(value, member, *reinterpret_cast<Raw*>(field));
  } else {
    reader.read_part(value, member, *reinterpret_cast<Field*>(field));
  }
}

// Removes the findings at `indexes` (ascending), keeping the others' order.
void drop_findings(std::vector<Finding>& findings, const std::vector<std::size_t>& indexes) {
  if (indexes.empty()) return;
  std::size_t kept = indexes.front(), next = 0;
  for (std::size_t i = indexes.front(); i < findings.size(); ++i) {
    if (next < indexes.size() && indexes[next] == i) {
      ++next;
      continue;
    }
    if (kept != i) findings[kept] = std::move(findings[i]);
    ++kept;
  }
  findings.resize(kept);
}

bool all_space(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

}  // namespace

struct DocumentReader::State {
  State() {
    // The parser keeps a place for each level it enters, counting the
    // document as level 1. The reader enters none past kMaxNesting: its
    // walks stop there, and the fault is then located and named.
    if (parser.allocate(64 * 1024, kMaxNesting + 1) != simdjson::SUCCESS) throw std::bad_alloc();
  }
  od::parser parser;
  simdjson::padded_string buffer;
  MemberOrder order;
};

DocumentReader::DocumentReader() : state_(std::make_unique<State>()) {}
DocumentReader::~DocumentReader() = default;

bool DocumentReader::read(std::string_view text, Document& doc, std::vector<Finding>& findings) {
  // The last document's items are reused for this one's, with the memory
  // their texts hold.
  std::vector<Item> items;
  items.swap(doc.items);
  clear(doc);
  doc.items.swap(items);
  const auto root = [&](Severity severity, std::string message) {
    findings.push_back(Finding{"$", severity, 0, std::move(message)});
  };
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
    root(Severity::warning,
         "the document starts with a byte-order mark, which JSON text does not carry; it was read "
         "without it");
    text.remove_prefix(3);
  }
  if (all_space(text)) {
    root(Severity::error, "the document is empty");
    doc.items.clear();
    return false;
  }
  if (text.find('\r') != std::string_view::npos) {
    root(Severity::warning, "lines end in CRLF; the portal's JSON uses LF");
  }
  // simdjson reads up to SIMDJSON_PADDING bytes past the end of its input, so
  // the text goes into a buffer that has them.
  State& state = *state_;
  if (state.buffer.size() < text.size() || state.buffer.size() > 4 * text.size() + 4096) {
    state.buffer = simdjson::padded_string(text.size());
  }
  std::memcpy(state.buffer.data(), text.data(), text.size());
  std::memset(state.buffer.data() + text.size(), ' ', simdjson::SIMDJSON_PADDING);
  const simdjson::padded_string_view input(state.buffer.data(), text.size(),
                                           state.buffer.size() + simdjson::SIMDJSON_PADDING);

  const std::size_t findings_before = findings.size();
  PartReader reader(findings, state.order);
  od::document json;
  od::json_type type{};
  reader.error = state.parser.iterate(input).get(json);
  if (!reader.error) reader.error = json.type().get(type);
  if (!reader.error && type != od::json_type::object) {
    // A scalar or array document is still checked for being JSON at all.
    if (!find_syntax_error(text)) {
      root(Severity::error, std::string("the document is ") + json_type_name(type) +
                                "; an e-invoice is a JSON object");
      doc.items.clear();
      return false;
    }
    reader.error = simdjson::TAPE_ERROR;
  }
  if (!reader.error) {
    od::object object;
    reader.error = json.get_object().get(object);
    if (!reader.error) reader.read_object(object, doc);
    doc.items.resize(reader.items_used());
    // Anything after the object is a fault too.
    if (!reader.error && !json.current_location().error())
      reader.error = simdjson::TRAILING_CONTENT;
  }
  if (!reader.error) {
    // The answer's members may come before Irn, so only the whole document says.
    if (doc.irn.given && doc.ack_no.given && doc.ack_date.given) {
      drop_findings(findings, reader.answer_findings());
    }
    return true;
  }

  findings.resize(findings_before);
  clear(doc);
  const std::optional<SyntaxError> fault = find_syntax_error(text);
  if (!fault) {
    root(Severity::error,
         std::string("the document could not be read: ") + simdjson::error_message(reader.error));
    return false;
  }
  const TextPosition at = position_of(text, fault->offset);
  root(Severity::error, "not JSON: " + fault->message + " at line " + std::to_string(at.line) +
                            ", column " + std::to_string(at.column));
  return false;
}

}  // namespace einvoice
