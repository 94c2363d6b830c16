#include "main/cli.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

#include "main/cli_table.h"
#include "main/float_value.h"
#include "text/unicode_text.h"

// The parser, the help listings, the usage lines and the suggestions for
// mistyped names are all read off the command table (main/cli_table.h).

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

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const CommandSpec& command : cli_commands()) names.push_back(command.name);
  names.push_back("help");
  return names;
}

std::vector<std::string_view> long_names(const CommandSpec* command) {
  std::vector<std::string_view> names;
  if (command != nullptr) {
    for (const OptionSpec& option : command->options) names.push_back(option.long_name);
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
    out.append("  ").append(row.left).append(width - row.left.size() + 2, ' ');
    out.append(row.right).append("\n");
  }
}

std::string option_signature(const OptionSpec& option) {
  std::string text = "-";
  text.push_back(option.short_name);
  text.append(", --").append(option.long_name);
  text.append(" <").append(option.value_name).append(">");
  return text;
}

// How the option is named in error messages: "--amount <AMOUNT>".
std::string option_display(const OptionSpec& option) {
  return cat({"--", option.long_name, " <", option.value_name, ">"});
}

class Texts {
 public:
  explicit Texts(std::string_view bin) : bin_(bin) {}

  std::string top_usage() const { return cat({bin_, " [COMMAND]"}); }

  std::string command_usage(const CommandSpec& command) const {
    std::string usage = cat({bin_, " ", command.name});
    if (!command.options.empty()) usage += " [OPTIONS]";
    return usage;
  }

  std::string help_command_usage() const { return cat({bin_, " help [COMMAND]..."}); }

  std::string top_help() const {
    std::string out;
    out.append(kProgramAbout).append("\n\nUsage: ").append(top_usage()).append("\n\n");
    std::vector<HelpRow> commands;
    for (const CommandSpec& command : cli_commands()) {
      commands.push_back({std::string(command.name), std::string(command.about)});
    }
    commands.push_back({"help", std::string(kHelpCommandAbout)});
    append_rows(out, "Commands", commands);
    out.append("\n");
    append_rows(out, "Options", {{"-h, --help", "Print help"}});
    return out;
  }

  std::string command_help(const CommandSpec& command) const {
    std::string out;
    out.append(command.about).append("\n\nUsage: ").append(command_usage(command)).append("\n\n");
    std::vector<HelpRow> options;
    for (const OptionSpec& option : command.options) {
      options.push_back({option_signature(option), cat({"[default: ", option.default_text, "]"})});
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
  std::string_view bin_;
};

UsageError usage_error(std::string_view message, std::string_view tip, std::string_view usage) {
  std::string text = "error: ";
  text.append(message).append("\n\n");
  if (!tip.empty()) text.append("  tip: ").append(tip).append("\n\n");
  text.append("Usage: ").append(usage).append("\n\nFor more information, try '--help'.\n");
  return UsageError{std::move(text)};
}

// The program name shown in usage lines: the last component of the path it
// was started by.
std::string_view invocation_name(std::span<const std::string_view> args) {
  if (args.empty()) return kProgramName;
  std::string_view path = args[0];
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (auto slash = path.rfind('/'); slash != std::string_view::npos && path.size() > 1) {
    path.remove_prefix(slash + 1);
  }
  if (path.empty() || path == "/" || !is_valid_utf8(path)) return kProgramName;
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

// ---------------------------------------------------------------------------
// The parser

using OptionValue = std::variant<std::string, double>;

class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args)
      : args_(args), texts_(invocation_name(args)) {}

  ParseResult parse() {
    for (std::size_t i = 1; i < args_.size(); ++i) {
      const std::string_view token = args_[i];
      if (!is_valid_utf8(token)) return invalid_utf8(texts_.top_usage());
      if (token == "--") {
        // Nothing may follow: the program takes no positional arguments.
        if (i + 1 < args_.size()) return unexpected_at_top(args_[i + 1]);
        return Cli{};
      }
      if (token.starts_with("--")) {
        std::string_view name = token.substr(2);
        std::string_view value;
        bool has_value = false;
        if (auto eq = name.find('='); eq != std::string_view::npos) {
          value = name.substr(eq + 1);
          name = name.substr(0, eq);
          has_value = true;
        }
        if (name == "help") {
          if (has_value) return unneeded_value(value, "--help", texts_.top_usage());
          return HelpRequest{texts_.top_help()};
        }
        return usage_error(cat({"unexpected argument '", token, "' found"}),
                           top_level_flag_tip(name, i + 1), texts_.top_usage());
      }
      if (looks_like_option(token)) {
        std::string_view flag = first_char_after_dash(token);
        if (flag == "-h") {
          if (token.size() > 2 && token[2] == '=') {
            return unneeded_value(token.substr(3), "-h", texts_.top_usage());
          }
          return HelpRequest{texts_.top_help()};
        }
        return usage_error(cat({"unexpected argument '", token, "' found"}), "",
                           texts_.top_usage());
      }
      if (token == "help") return parse_help(i + 1);
      if (const CommandSpec* command = find_command(token)) return parse_command(*command, i + 1);
      std::string tip;
      if (auto similar = closest_name(token, command_names())) {
        tip = cat({"a similar subcommand exists: '", *similar, "'"});
      }
      return usage_error(cat({"unrecognized subcommand '", token, "'"}), tip, texts_.top_usage());
    }
    return Cli{};
  }

 private:
  UsageError invalid_utf8(std::string_view usage) const {
    return usage_error("invalid UTF-8 was detected", "", usage);
  }

  UsageError unneeded_value(std::string_view value, std::string_view flag,
                            std::string_view usage) const {
    return usage_error(
        cat({"unexpected value '", value, "' for '", flag, "' found; no more were expected"}), "",
        usage);
  }

  UsageError unexpected_at_top(std::string_view token) const {
    if (!is_valid_utf8(token)) return invalid_utf8(texts_.top_usage());
    return usage_error(cat({"unexpected argument '", token, "' found"}), "", texts_.top_usage());
  }

  // An option typed before its command: point at the command when it follows
  // on the line and has an option of that name.
  std::string top_level_flag_tip(std::string_view name, std::size_t rest) const {
    if (auto similar = closest_name(name, long_names(nullptr))) {
      return cat({"a similar argument exists: '--", *similar, "'"});
    }
    for (std::size_t i = rest; i < args_.size(); ++i) {
      const CommandSpec* command = find_command(args_[i]);
      if (command == nullptr) continue;
      std::vector<std::string_view> names;
      for (const OptionSpec& option : command->options) names.push_back(option.long_name);
      if (auto similar = closest_name(name, names)) {
        return cat({"'", command->name, " --", *similar, "' exists"});
      }
    }
    return "";
  }

  ParseResult parse_help(std::size_t i) const {
    if (i >= args_.size()) return HelpRequest{texts_.top_help()};
    const std::string_view token = args_[i];
    if (!is_valid_utf8(token)) return invalid_utf8(texts_.help_command_usage());
    if (token == "-h" || token == "--help") return HelpRequest{texts_.help_command_help()};
    if (looks_like_option(token)) {
      return usage_error(cat({"unexpected argument '", token, "' found"}), "",
                         texts_.help_command_usage());
    }
    if (token == "help") {
      if (i + 1 < args_.size())
        return unrecognized_after(args_[i + 1], texts_.help_command_usage());
      return HelpRequest{texts_.help_command_help()};
    }
    const CommandSpec* command = find_command(token);
    if (command == nullptr) {
      std::string tip;
      if (auto similar = closest_name(token, command_names())) {
        tip = cat({"a similar subcommand exists: '", *similar, "'"});
      }
      return usage_error(cat({"unrecognized subcommand '", token, "'"}), tip, texts_.top_usage());
    }
    // Commands have no subcommands of their own to ask about.
    if (i + 1 < args_.size())
      return unrecognized_after(args_[i + 1], texts_.command_usage(*command));
    return HelpRequest{texts_.command_help(*command)};
  }

  UsageError unrecognized_after(std::string_view token, std::string_view usage) const {
    if (!is_valid_utf8(token)) return invalid_utf8(usage);
    return usage_error(cat({"unrecognized subcommand '", token, "'"}), "", usage);
  }

  ParseResult parse_command(const CommandSpec& command, std::size_t i) {
    const std::string usage = texts_.command_usage(command);
    std::vector<std::optional<OptionValue>> values(command.options.size());
    const OptionSpec* pending = nullptr;  // an option still waiting for its value

    auto missing_value = [&](const OptionSpec& option) {
      return usage_error(
          cat({"a value is required for '", option_display(option), "' but none was supplied"}), "",
          usage);
    };

    // Stores one occurrence of `option`; returns the usage error it causes.
    auto take_value = [&](const OptionSpec& option,
                          std::string_view text) -> std::optional<UsageError> {
      auto& slot = values[static_cast<std::size_t>(&option - command.options.data())];
      if (slot) {
        return usage_error(
            cat({"the argument '", option_display(option), "' cannot be used multiple times"}), "",
            usage);
      }
      if (!is_valid_utf8(text)) return invalid_utf8(usage);
      if (option.type == ValueType::kText) {
        slot = std::string(text);
        return std::nullopt;
      }
      double number = 0.0;
      switch (parse_float(text, number)) {
        case FloatError::kNone:
          slot = number;
          return std::nullopt;
        case FloatError::kEmpty:
          return usage_error(cat({"invalid value '' for '", option_display(option),
                                  "': cannot parse float from empty string"}),
                             "", usage);
        case FloatError::kInvalid:
          break;
      }
      return usage_error(cat({"invalid value '", text, "' for '", option_display(option),
                              "': invalid float literal"}),
                         "", usage);
    };

    for (; i < args_.size(); ++i) {
      const std::string_view token = args_[i];
      if (pending != nullptr && !looks_like_option(token)) {
        if (auto error = take_value(*pending, token)) return *error;
        pending = nullptr;
        continue;
      }
      if (!is_valid_utf8(token)) return invalid_utf8(usage);
      if (token == "--") {
        if (pending != nullptr) return missing_value(*pending);
        if (i + 1 < args_.size()) {
          if (!is_valid_utf8(args_[i + 1])) return invalid_utf8(usage);
          return usage_error(cat({"unexpected argument '", args_[i + 1], "' found"}), "", usage);
        }
        break;
      }
      if (token.starts_with("--")) {
        std::string_view name = token.substr(2);
        std::optional<std::string_view> attached;
        if (auto eq = name.find('='); eq != std::string_view::npos) {
          attached = name.substr(eq + 1);
          name = name.substr(0, eq);
        }
        if (name == "help") {
          if (pending != nullptr) return missing_value(*pending);
          if (attached) return unneeded_value(*attached, "--help", usage);
          return HelpRequest{texts_.command_help(command)};
        }
        auto option = std::find_if(command.options.begin(), command.options.end(),
                                   [&](const OptionSpec& o) { return o.long_name == name; });
        if (option == command.options.end()) {
          std::string tip;
          if (auto similar = closest_name(name, long_names(&command))) {
            tip = cat({"a similar argument exists: '--", *similar, "'"});
          }
          return usage_error(cat({"unexpected argument '", token, "' found"}), tip, usage);
        }
        if (pending != nullptr) return missing_value(*pending);
        if (attached) {
          if (auto error = take_value(*option, *attached)) return *error;
        } else {
          pending = &*option;
        }
        continue;
      }
      if (looks_like_option(token)) {
        std::string_view flag = first_char_after_dash(token);
        std::string_view rest = token.substr(flag.size());
        if (flag == "-h") {
          if (pending != nullptr) return missing_value(*pending);
          if (rest.starts_with('=')) return unneeded_value(rest.substr(1), "-h", usage);
          return HelpRequest{texts_.command_help(command)};
        }
        auto option = std::find_if(
            command.options.begin(), command.options.end(),
            [&](const OptionSpec& o) { return flag.size() == 2 && o.short_name == flag[1]; });
        if (option == command.options.end()) {
          // A negative number after an option that waits for a value was
          // meant as that value; only the attached form can carry it.
          std::string tip;
          double number = 0.0;
          if (pending != nullptr && parse_float(token, number) == FloatError::kNone) {
            tip = cat(
                {"to pass '", token, "' as a value, use '--", pending->long_name, "=", token, "'"});
          }
          return usage_error(cat({"unexpected argument '", token, "' found"}), tip, usage);
        }
        if (pending != nullptr) return missing_value(*pending);
        if (rest.starts_with('=')) rest.remove_prefix(1);
        if (!rest.empty() || token.size() > 2) {
          if (auto error = take_value(*option, rest)) return *error;
        } else {
          pending = &*option;
        }
        continue;
      }
      return usage_error(cat({"unexpected argument '", token, "' found"}), "", usage);
    }
    if (pending != nullptr) return missing_value(*pending);
    ParseResult result{std::in_place_type<Cli>};
    std::get<Cli>(result).command.emplace(build_command(command, values));
    return result;
  }

  // Fills the command's alternative from the given values and the defaults.
  static CliCommand build_command(const CommandSpec& command,
                                  std::vector<std::optional<OptionValue>>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (values[k]) continue;
      const OptionSpec& option = command.options[k];
      if (option.type == ValueType::kText) {
        values[k] = std::string(option.default_text);
      } else {
        double number = 0.0;
        parse_float(option.default_text, number);
        values[k] = number;
      }
    }
    auto text = [&](std::size_t k) { return std::get<std::string>(std::move(*values[k])); };
    auto number = [&](std::size_t k) { return std::get<double>(*values[k]); };

    const auto index = static_cast<std::size_t>(&command - cli_commands().data());
    switch (index) {
      case 0:
        return {CliCommand::Status{}};
      case 1:
        return {CliCommand::Compile{text(0), number(1)}};
      case 2:
        return {CliCommand::Einvoice{text(0), text(1), number(2)}};
      case 3:
        return {CliCommand::Hsn{text(0)}};
      case 4:
        return {CliCommand::PosRoute{text(0), number(1), number(2)}};
      case 5:
        return {CliCommand::Aging{}};
      case 6:
        return {CliCommand::Demo{}};
      default:
        return {CliCommand::Mcp{}};
    }
  }

  std::span<const std::string_view> args_;
  Texts texts_;
};

}  // namespace

ParseResult parse_command_line(std::span<const std::string_view> args) {
  return Parser(args).parse();
}
