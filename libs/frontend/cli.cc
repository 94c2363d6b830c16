#include "frontend/cli.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/utf8.h"
#include "frontend/float_value.h"

namespace frontend {

using base::is_valid_utf8;

namespace {

std::string cat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text.append(part);
  return text;
}

// ---------------------------------------------------------------------------
// Suggestions for mistyped names

// Jaro similarity of two names: 1.0 for equal names, 0.0 for names with
// nothing in common.
double jaro(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  const std::size_t window = std::max(a.size(), b.size()) / 2;
  const std::size_t reach = window > 0 ? window - 1 : 0;
  std::vector<bool> a_matched(a.size()), b_matched(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t lo = i > reach ? i - reach : 0;
    const std::size_t hi = std::min(i + reach + 1, b.size());
    for (std::size_t j = lo; j < hi; ++j) {
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  std::size_t half_transpositions = 0, j = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++half_transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
          (m - static_cast<double>(half_transpositions) / 2.0) / m) /
         3.0;
}

// The candidate most like `typed`, if any is similar enough to be what the
// user meant.
template <typename Names>
std::optional<std::string_view> closest_name(std::string_view typed, const Names& names) {
  constexpr double kMinSimilarity = 0.7;
  std::optional<std::string_view> best;
  double best_score = kMinSimilarity;
  for (std::string_view name : names) {
    double score = jaro(typed, name);
    if (score > best_score) {
      best_score = score;
      best = name;
    }
  }
  return best;
}

std::vector<std::string_view> command_names(const Program& program) {
  std::vector<std::string_view> names;
  for (const OperationRow& row : program.operations) {
    if (!row.command.empty()) names.push_back(row.command);
  }
  names.push_back("help");
  return names;
}

bool is_named(const OptionRow& option) {
  return on_command_line(option) && !option.long_name.empty();
}
bool is_positional(const OptionRow& option) {
  return on_command_line(option) && option.long_name.empty();
}

std::vector<std::string_view> long_names(const OperationRow* command) {
  std::vector<std::string_view> names;
  if (command != nullptr) {
    for (const OptionRow& option : command->options) {
      if (is_named(option)) names.push_back(option.long_name);
    }
  }
  names.push_back("help");
  return names;
}

// ---------------------------------------------------------------------------
// Help and usage texts

// One listing row: the left column and its description.
struct HelpRow {
  std::string left;
  std::string right;
};

void append_rows(std::string& out, std::string_view heading, const std::vector<HelpRow>& rows) {
  std::size_t width = 0;
  for (const HelpRow& row : rows) width = std::max(width, row.left.size());
  out.append(heading).append(":\n");
  for (const HelpRow& row : rows) {
    out.append("  ").append(row.left);
    if (!row.right.empty()) out.append(width - row.left.size() + 2, ' ').append(row.right);
    out.append("\n");
  }
}

bool takes_value(const OptionRow& option) { return option.kind != ValueKind::kFlag; }

// A positional argument as usage lines show it: "<GSTIN>..." when it must be
// given, "[FILE]..." when it may be left out.
std::string positional_display(const OptionRow& option) {
  std::string text =
      option.required ? cat({"<", option.value_name, ">"}) : cat({"[", option.value_name, "]"});
  if (option.repeated) text.append("...");
  return text;
}

std::string option_signature(const OptionRow& option) {
  std::string text;
  if (option.short_name != 0) {
    text = "-";
    text.push_back(option.short_name);
    text.append(", ");
  } else {
    text = "    ";
  }
  text.append("--").append(option.long_name);
  if (takes_value(option)) text.append(" <").append(option.value_name).append(">");
  return text;
}

// How the option is named in error messages: "--amount <AMOUNT>", "--json",
// "[FILE]...".
std::string option_display(const OptionRow& option) {
  if (option.long_name.empty()) return positional_display(option);
  if (!takes_value(option)) return cat({"--", option.long_name});
  return cat({"--", option.long_name, " <", option.value_name, ">"});
}

class Texts {
 public:
  Texts(const Program& program, std::string_view bin) : program_(program), bin_(bin) {}

  std::string top_usage() const {
    return cat({bin_, program_.default_command.empty() ? " <COMMAND>" : " [COMMAND]"});
  }

  std::string command_usage(const OperationRow& command) const {
    std::string usage = cat({bin_, " ", command.command});
    bool named = false;
    for (const OptionRow& option : command.options) named = named || is_named(option);
    if (named) usage += " [OPTIONS]";
    for (const OptionRow& option : command.options) {
      if (is_positional(option)) usage.append(" ").append(positional_display(option));
    }
    return usage;
  }

  std::string help_command_usage() const { return cat({bin_, " help [COMMAND]..."}); }

  std::string top_help() const {
    std::string out;
    out.append(program_.about).append("\n\nUsage: ").append(top_usage()).append("\n\n");
    std::vector<HelpRow> commands;
    for (const OperationRow& command : program_.operations) {
      if (command.command.empty()) continue;
      commands.push_back({std::string(command.command), std::string(command.about)});
    }
    commands.push_back({"help", std::string(kHelpCommandAbout)});
    append_rows(out, "Commands", commands);
    out.append("\n");
    std::vector<HelpRow> options = {{"-h, --help", "Print help"}};
    if (!program_.version.empty()) options.push_back({"-V, --version", "Print version"});
    append_rows(out, "Options", options);
    return out;
  }

  std::string command_help(const OperationRow& command) const {
    std::string out;
    out.append(command.about).append("\n\nUsage: ").append(command_usage(command)).append("\n\n");
    std::vector<HelpRow> arguments;
    for (const OptionRow& option : command.options) {
      if (is_positional(option)) arguments.push_back({positional_display(option), ""});
    }
    if (!arguments.empty()) {
      append_rows(out, "Arguments", arguments);
      out.append("\n");
    }
    std::vector<HelpRow> options;
    for (const OptionRow& option : command.options) {
      if (!is_named(option)) continue;
      std::string text(option.help);
      if (!option.default_text.empty() && takes_value(option)) {
        if (!text.empty()) text += ' ';
        text += cat({"[default: ", option.default_text, "]"});
      }
      options.push_back({option_signature(option), std::move(text)});
    }
    options.push_back({"-h, --help", "Print help"});
    append_rows(out, "Options", options);
    return out;
  }

  std::string help_command_help() const {
    std::string out;
    out.append(kHelpCommandAbout).append("\n\nUsage: ").append(help_command_usage());
    out.append("\n\n");
    append_rows(out, "Arguments", {{"[COMMAND]...", "Print help for the subcommand(s)"}});
    return out;
  }

 private:
  const Program& program_;
  std::string_view bin_;
};

// The program name shown in usage lines: the last component of the path it
// was started by.
std::string_view invocation_name(const Program& program, std::span<const std::string_view> args) {
  if (args.empty()) return program.name;
  std::string_view path = args[0];
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (auto slash = path.rfind('/'); slash != std::string_view::npos && path.size() > 1) {
    path.remove_prefix(slash + 1);
  }
  if (path.empty() || path == "/" || !is_valid_utf8(path)) return program.name;
  return path;
}

// The "-" of a short-option token and the character after it, taken whole
// when it is not ASCII so that it is never cut inside a UTF-8 sequence.
std::string_view first_char_after_dash(std::string_view token) {
  std::size_t length = 1;
  while (1 + length < token.size() &&
         (static_cast<unsigned char>(token[1 + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return token.substr(0, 1 + length);
}

bool looks_like_option(std::string_view token) { return token.size() > 1 && token[0] == '-'; }

// An option token taken apart: `--name=value`, `--name`, `-xvalue`,
// `-x=value` or `-x`.
struct OptionToken {
  std::string_view spelled;  // "--amount" or "-a", as help and errors name it
  std::string_view name;     // "amount" or "a"
  bool is_long = false;
  std::optional<std::string_view> value;  // attached to the token
  bool value_after_equals = false;        // only such a value is refused by the help flag
};

OptionToken read_option(std::string_view token) {
  OptionToken option;
  if (token.starts_with("--")) {
    option.is_long = true;
    option.spelled = token.substr(0, token.find('='));
    if (option.spelled.size() < token.size()) {
      option.value = token.substr(option.spelled.size() + 1);
      option.value_after_equals = true;
    }
  } else {
    option.spelled = first_char_after_dash(token);
    if (option.spelled.size() < token.size()) {
      std::string_view rest = token.substr(option.spelled.size());
      option.value_after_equals = rest.starts_with('=');
      if (option.value_after_equals) rest.remove_prefix(1);
      option.value = rest;
    }
  }
  option.name = option.spelled.substr(option.is_long ? 2 : 1);
  return option;
}

bool is_help_flag(const OptionToken& option) {
  return option.name == (option.is_long ? "help" : "h");
}

bool is_version_flag(const OptionToken& option) {
  return option.name == (option.is_long ? "version" : "V");
}

const OptionRow* find_option(const OperationRow* command, const OptionToken& token) {
  if (command == nullptr) return nullptr;
  for (const OptionRow& option : command->options) {
    if (!is_named(option)) continue;
    if (token.is_long ? option.long_name == token.name
                      : token.name.size() == 1 && option.short_name != 0 &&
                            option.short_name == token.name[0]) {
      return &option;
    }
  }
  return nullptr;
}

// Reads a typed value the way the command line does; only a float can be
// refused, and then `value` is left as it was.
FloatError read_value(ValueKind kind, std::string_view text, OptionValue& value) {
  if (kind != ValueKind::kNumber) {
    value = std::string(text);
    return FloatError::kNone;
  }
  double number = 0.0;
  const FloatError error = parse_float(text, number);
  if (error == FloatError::kNone) value = number;
  return error;
}

// ---------------------------------------------------------------------------
// The parser

// Reads the command line one token at a time. Before a command name the
// parser is at the top level (`command_` is null); from it on, the tokens
// are that command's options and positional arguments. Either way every
// option token goes through the same steps: help, lookup, a value still
// owed, then the value.
class Parser {
 public:
  Parser(const Program& program, std::span<const std::string_view> args)
      : program_(program),
        args_(args),
        texts_(program, invocation_name(program, args)),
        usage_(texts_.top_usage()) {}

  ParseResult parse() {
    for (std::size_t i = 1; i < args_.size(); ++i) {
      const std::string_view token = args_[i];
      if (pending_ != nullptr && !looks_like_option(token)) {
        if (auto error = store(*pending_, token)) return std::move(*error);
        pending_ = nullptr;
        continue;
      }
      if (!is_valid_utf8(token)) return invalid_utf8();
      if (token == "--") {
        if (pending_ != nullptr) return missing_value(*pending_);
        // What follows is positional arguments only; a command without any
        // takes nothing more.
        for (std::size_t k = i + 1; k < args_.size(); ++k) {
          if (!is_valid_utf8(args_[k])) return invalid_utf8();
          if (auto error = store_positional(args_[k])) return std::move(*error);
        }
        break;
      }
      if (!looks_like_option(token)) {
        if (command_ != nullptr) {
          if (auto error = store_positional(token)) return std::move(*error);
          continue;
        }
        if (token == "help") return parse_help(i + 1);
        const OperationRow* command = find_command(program_, token);
        if (command == nullptr) return unrecognized_subcommand(token, similar_subcommand(token));
        begin_command(*command);
        continue;
      }
      const OptionToken option = read_option(token);
      // Only a program with a version takes --version, and only before a
      // command.
      if (command_ == nullptr && !program_.version.empty() && is_version_flag(option)) {
        if (option.value_after_equals) return unneeded_value(*option.value, option.spelled);
        return HelpRequest{cat({program_.name, " ", program_.version, "\n"})};
      }
      if (is_help_flag(option)) {
        if (pending_ != nullptr) return missing_value(*pending_);
        if (option.value_after_equals) return unneeded_value(*option.value, option.spelled);
        return HelpRequest{command_ != nullptr ? texts_.command_help(*command_)
                                               : texts_.top_help()};
      }
      const OptionRow* known = find_option(command_, option);
      if (known == nullptr) return unexpected_argument(token, unknown_option_tip(option, token, i));
      if (pending_ != nullptr) return missing_value(*pending_);
      if (!takes_value(*known)) {
        if (option.value_after_equals || (option.value && !option.is_long)) {
          return unneeded_value(*option.value, option.spelled);
        }
        if (auto error = store_flag(*known)) return std::move(*error);
      } else if (option.value) {
        if (auto error = store(*known, *option.value)) return std::move(*error);
      } else {
        pending_ = known;
      }
    }
    if (pending_ != nullptr) return missing_value(*pending_);
    return finish();
  }

 private:
  void begin_command(const OperationRow& command) {
    command_ = &command;
    usage_ = texts_.command_usage(command);
    values_.assign(command.options.size(), std::nullopt);
  }

  std::optional<OptionValue>& slot(const OptionRow& option) {
    return values_[static_cast<std::size_t>(&option - command_->options.data())];
  }

  // Stores one occurrence of `option`, or says why it cannot be taken.
  std::optional<UsageError> store(const OptionRow& option, std::string_view text) {
    auto& value_slot = slot(option);
    if (value_slot) return repeated_option(option);
    if (!is_valid_utf8(text)) return invalid_utf8();
    OptionValue value;
    switch (read_value(option.kind, text, value)) {
      case FloatError::kNone:
        value_slot = std::move(value);
        return std::nullopt;
      case FloatError::kEmpty:
        return empty_float(option);
      case FloatError::kInvalid:
        break;
    }
    return invalid_float(text, option);
  }

  std::optional<UsageError> store_flag(const OptionRow& option) {
    auto& value_slot = slot(option);
    if (value_slot) return repeated_option(option);
    value_slot = true;
    return std::nullopt;
  }

  // A word that is not an option goes to the command's next positional
  // argument that still takes one; a repeated one takes every word left.
  std::optional<UsageError> store_positional(std::string_view token) {
    if (command_ != nullptr) {
      for (const OptionRow& option : command_->options) {
        if (!is_positional(option)) continue;
        auto& value_slot = slot(option);
        if (option.repeated) {
          if (!value_slot) value_slot = std::vector<std::string>();
          std::get<std::vector<std::string>>(*value_slot).emplace_back(token);
          return std::nullopt;
        }
        if (value_slot) continue;
        if (auto error = store(option, token)) return error;
        return std::nullopt;
      }
    }
    return unexpected_argument(token, "");
  }

  ParseResult finish() {
    Cli cli;
    if (command_ == nullptr) return cli;
    std::string missing;
    for (std::size_t k = 0; k < values_.size(); ++k) {
      const OptionRow& option = command_->options[k];
      if (option.required && on_command_line(option) && !values_[k]) {
        missing.append("\n  ").append(option_display(option));
      }
    }
    if (!missing.empty()) {
      return usage_error("the following required arguments were not provided:" + missing);
    }
    CliCommand& command = cli.command.emplace(values_with_defaults(*command_));
    for (std::size_t k = 0; k < values_.size(); ++k) {
      if (values_[k]) command.values[k] = std::move(*values_[k]);
    }
    return cli;
  }

  ParseResult parse_help(std::size_t i) {
    usage_ = texts_.help_command_usage();
    if (i >= args_.size()) return HelpRequest{texts_.top_help()};
    const std::string_view token = args_[i];
    if (!is_valid_utf8(token)) return invalid_utf8();
    if (token == "-h" || token == "--help") return HelpRequest{texts_.help_command_help()};
    if (looks_like_option(token)) return unexpected_argument(token, "");
    if (token == "help") {
      if (i + 1 < args_.size()) return surplus_subcommand(args_[i + 1]);
      return HelpRequest{texts_.help_command_help()};
    }
    const OperationRow* command = find_command(program_, token);
    if (command == nullptr) {
      usage_ = texts_.top_usage();
      return unrecognized_subcommand(token, similar_subcommand(token));
    }
    // Commands have no subcommands of their own to ask about.
    if (i + 1 < args_.size()) {
      usage_ = texts_.command_usage(*command);
      return surplus_subcommand(args_[i + 1]);
    }
    return HelpRequest{texts_.command_help(*command)};
  }

  // ---- Tips

  std::string similar_subcommand(std::string_view typed) const {
    if (auto similar = closest_name(typed, command_names(program_))) {
      return cat({"a similar subcommand exists: '", *similar, "'"});
    }
    return "";
  }

  // An unknown long option may be a misspelling of one of the command's,
  // or, typed before its command, belong to a command further on the line.
  // A negative number after an option that waits for a value was meant as
  // that value; only the attached form can carry it.
  std::string unknown_option_tip(const OptionToken& option, std::string_view token,
                                 std::size_t at) const {
    if (!option.is_long) {
      double number = 0.0;
      if (pending_ != nullptr && parse_float(token, number) == FloatError::kNone) {
        return cat(
            {"to pass '", token, "' as a value, use '--", pending_->long_name, "=", token, "'"});
      }
      return "";
    }
    if (auto similar = closest_name(option.name, long_names(command_))) {
      return cat({"a similar argument exists: '--", *similar, "'"});
    }
    if (command_ != nullptr) return "";
    for (std::size_t i = at + 1; i < args_.size(); ++i) {
      const OperationRow* command = find_command(program_, args_[i]);
      if (command == nullptr) continue;
      std::vector<std::string_view> names;
      for (const OptionRow& other : command->options) {
        if (is_named(other)) names.push_back(other.long_name);
      }
      if (auto similar = closest_name(option.name, names)) {
        return cat({"'", command->command, " --", *similar, "' exists"});
      }
    }
    return "";
  }

  // ---- One function for each error text

  UsageError usage_error(std::string_view message, std::string_view tip = "") const {
    std::string text = "error: ";
    text.append(message).append("\n\n");
    if (!tip.empty()) text.append("  tip: ").append(tip).append("\n\n");
    text.append("Usage: ").append(usage_).append("\n\nFor more information, try '--help'.\n");
    return UsageError{std::move(text)};
  }

  UsageError invalid_utf8() const { return usage_error("invalid UTF-8 was detected"); }

  UsageError unexpected_argument(std::string_view token, std::string_view tip) const {
    return usage_error(cat({"unexpected argument '", token, "' found"}), tip);
  }

  UsageError unrecognized_subcommand(std::string_view token, std::string_view tip) const {
    return usage_error(cat({"unrecognized subcommand '", token, "'"}), tip);
  }

  // A word after `help <command>`, which takes nothing more.
  UsageError surplus_subcommand(std::string_view token) const {
    if (!is_valid_utf8(token)) return invalid_utf8();
    return unrecognized_subcommand(token, "");
  }

  UsageError unneeded_value(std::string_view value, std::string_view flag) const {
    return usage_error(
        cat({"unexpected value '", value, "' for '", flag, "' found; no more were expected"}));
  }

  UsageError missing_value(const OptionRow& option) const {
    return usage_error(
        cat({"a value is required for '", option_display(option), "' but none was supplied"}));
  }

  UsageError repeated_option(const OptionRow& option) const {
    return usage_error(
        cat({"the argument '", option_display(option), "' cannot be used multiple times"}));
  }

  UsageError empty_float(const OptionRow& option) const {
    return usage_error(cat({"invalid value '' for '", option_display(option),
                            "': cannot parse float from empty string"}));
  }

  UsageError invalid_float(std::string_view text, const OptionRow& option) const {
    return usage_error(cat(
        {"invalid value '", text, "' for '", option_display(option), "': invalid float literal"}));
  }

  const Program& program_;
  std::span<const std::string_view> args_;
  Texts texts_;
  std::string usage_;                               // the usage line errors end with
  const OperationRow* command_ = nullptr;           // null until a command is named
  const OptionRow* pending_ = nullptr;              // an option still waiting for its value
  std::vector<std::optional<OptionValue>> values_;  // given so far, one per option of the row
};

}  // namespace

ParseResult parse_command_line(const Program& program, std::span<const std::string_view> args) {
  return Parser(program, args).parse();
}

std::string program_help(const Program& program, std::string_view invocation) {
  return Texts(program, invocation).top_help();
}

}  // namespace frontend
