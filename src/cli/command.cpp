// Helpers shared by the subcommands of lomira21-cli.
#include "command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

namespace lomira::cli {

// Relabels the app's existing formatter in place and moves new options and the help flag into the
// group "Optionen". Unlike GermanCommandLine, it neither replaces the formatter nor descends into
// subcommands, and it sets no "Env" label.
void GermanHelp(CLI::App& app) {
  const auto formatter = app.get_formatter();
  formatter->label("Usage", "Aufruf");
  formatter->label("OPTIONS", "OPTIONEN");
  formatter->label("Positionals", "Argumente");
  formatter->label("REQUIRED", "ERFORDERLICH");
  formatter->label("Needs", "Benötigt");
  formatter->label("Excludes", "Schließt aus");
  formatter->label("SUBCOMMAND", "BEFEHL");
  formatter->label("SUBCOMMANDS", "BEFEHLE");
  formatter->label("Subcommands", "Befehle");
  app.option_defaults()->group("Optionen");
  if (CLI::Option* help = app.get_help_ptr()) help->group("Optionen");
}

namespace {

// The text after prefix, or nothing when text does not start with it.
std::optional<std::string> After(const std::string& text, std::string_view prefix) {
  // rfind starting at position 0 can only match at the start. For example, After("--from=3",
  // "--from=") gives "3".
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  return text.substr(prefix.size());
}

// The part of text before the first occurrence of mark, or nothing.
std::optional<std::string> Before(const std::string& text, std::string_view mark) {
  // The first occurrence counts: Before("a = b = c", " = ") gives "a".
  const auto pos = text.find(mark);
  if (pos == std::string::npos) return std::nullopt;
  return text.substr(0, pos);
}

// German names of the parser's group captions.
std::string GermanGroup(const std::string& group) {
  // Any other caption passes through unchanged.
  if (group == "Options") return "Optionen";
  if (group == "Subcommands") return "Befehle";
  return group;
}

// German names of the parser's value types ("TEXT", "INT:{5,1}" ...).
std::string GermanTypeName(const std::string& type) {
  struct TName {
    std::string_view english, german;
  };
  // Types are matched by prefix and keep their suffix, so "INT:{5,1}" becomes "ZAHL:{5,1}". An
  // unknown type is returned as it is.
  static constexpr TName kNames[] = {{"UINT", "ZAHL"}, {"INT", "ZAHL"}, {"FLOAT", "ZAHL"},
                                     {"BOOLEAN", "JA/NEIN"}, {"TEXT", "TEXT"}};
  for (const TName& n : kNames) {
    if (type.rfind(n.english, 0) == 0) return std::string(n.german) + type.substr(n.english.size());
  }
  return type;
}

// The parser's help in German: group captions and value types, over its own labels.
class TGermanFormatter : public CLI::Formatter {
 public:
  TGermanFormatter() {
    label("Usage", "Aufruf");
    label("OPTIONS", "OPTIONEN");
    label("Positionals", "Argumente");
    label("REQUIRED", "ERFORDERLICH");
    label("Needs", "Benötigt");
    label("Excludes", "Schließt aus");
    label("Env", "Umgebung");
    label("SUBCOMMAND", "BEFEHL");
    label("SUBCOMMANDS", "BEFEHLE");
    label("Subcommands", "Befehle");
  }

  std::string make_group(std::string group, bool is_positional,
                         std::vector<const CLI::Option*> opts) const override {
    // The caption is translated before the base class lays out the group.
    return CLI::Formatter::make_group(GermanGroup(group), is_positional, std::move(opts));
  }

  // The type text is replaced only when the option has no text of its own and the base output
  // begins with a space plus the type's label. For example, " INT:{5,1}" becomes " ZAHL:{5,1}".
  std::string make_option_opts(const CLI::Option* opt) const override {
    std::string text = CLI::Formatter::make_option_opts(opt);
    const std::string type = opt->get_type_name();
    if (!type.empty() && opt->get_option_text().empty()) {
      const std::string english = " " + get_label(type);
      if (text.rfind(english, 0) == 0) text = " " + GermanTypeName(type) + text.substr(english.size());
    }
    return text;
  }
};

// "NAME: REST" of a parser message: the name, then the rest.
std::pair<std::string, std::string> NameAndRest(const std::string& what) {
  const auto colon = what.find(": ");
  // Without ": ", the name is empty and the whole message becomes the rest.
  if (colon == std::string::npos) return {std::string(), what};
  return {what.substr(0, colon), what.substr(colon + 2)};
}

// A value the parser refused: "NAME: 7 not in {5,1}", "Could not convert: NAME = V", ...
std::string GermanValueError(const std::string& what) {
  // For "Could not convert: --n = x", the name is "--n" and the value starts 3 characters after
  // it, skipping " = ", which gives "x".
  if (auto rest = After(what, "Could not convert: ")) {
    if (auto name = Before(*rest, " = ")) {
      return "Ungültiger Wert „" + rest->substr(name->size() + 3) + "“ für " + *name;
    }
  }
  if (auto value = Before(what, " is not an allowed value for ")) {
    if (auto v = After(*value, "The value ")) {
      // 29 is the length of " is not an allowed value for ", so what follows is the option's name.
      return "Ungültiger Wert „" + *v + "“ für " +
             what.substr(what.find(" is not an allowed value for ") + 29);
    }
  }
  const auto [name, rest] = NameAndRest(what);
  if (auto value = Before(rest, " not in {")) {
    // 9 skips " not in {". For "--m: 7 not in {5,1}", the value is "7" and the allowed list
    // becomes "5/1".
    std::string allowed = rest.substr(value->size() + 9);
    if (!allowed.empty() && allowed.back() == '}') allowed.pop_back();
    for (char& c : allowed) {
      if (c == ',') c = '/';
    }
    return "Ungültiger Wert „" + *value + "“ für " + name + " (zulässig: " + allowed + ")";
  }
  if (auto value = After(rest, "Value ")) {
    if (auto v = Before(*value, " not in range ")) {
      return "Ungültiger Wert „" + *v + "“ für " + name + ": außerhalb des zulässigen Bereichs";
    }
  }
  if (rest.find("too many inputs for a flag") != std::string::npos) {
    return "Der Schalter " + name + " nimmt keinen Wert";
  }
  if (rest.find("Should be true/false or a number") != std::string::npos) {
    return "Der Schalter " + name + " nimmt nur true/false oder eine Zahl";
  }
  // This is the fallback when no known wording matched.
  if (name.empty()) return "Ungültiger Wert: " + rest;
  return "Ungültiger Wert „" + rest + "“ für " + name;
}

}  // namespace

// Chooses a wording first by the error's class name and then by the English text. If nothing
// matches, it returns a general message.
std::string GermanParseError(const CLI::ParseError& error) {
  const std::string what = error.what();
  const std::string kind = error.get_name();
  if (kind == "RequiredError") {
    // "PROJEKT is required", "--from is required", "A subcommand is required" ...
    if (const auto subject = Before(what, " is required")) {
      // The parser phrases a missing subcommand as a subject, so it is caught before the generic
      // "Angabe fehlt".
      if (*subject == "A subcommand") return "Ein Befehl fehlt";
      return "Angabe fehlt: " + *subject;
    }
    if (what == "A subcommand" || what.rfind("Requires at least", 0) == 0) return "Ein Befehl fehlt";
    return "Eine erforderliche Angabe fehlt";
  }
  if (kind == "ArgumentMismatch") {
    // "--from: 1 required DATUM missing", "Expected exactly 1 arguments to --to, got 2" ...
    if (auto rest = After(what, "Expected exactly ")) {
      if (auto to = rest->find(" arguments to "); to != std::string::npos) {
        // 14 skips " arguments to ". The name is cut at the first comma, so "Expected exactly 1
        // arguments to --to, got 2" gives "--to".
        const std::string name = rest->substr(to + 14);
        return "Falsche Zahl von Werten für " + name.substr(0, name.find(','));
      }
    }
    if (auto name = Before(what, " was given a disallowed flag override")) {
      return "Der Schalter " + *name + " nimmt keinen Wert";
    }
    // Everything up to the first colon is kept, or the whole message if there is no colon.
    return "Falsche Zahl von Werten für " + what.substr(0, what.find(':'));
  }
  // Arguments left over: the error's name is then the app's, so it is known by its text.
  for (std::string_view mark : {"The following argument was not expected: ",
                                "The following arguments were not expected: "}) {
    // The rest of the message after the mark lists the leftover arguments as they were given.
    if (auto pos = what.find(mark); pos != std::string::npos) {
      return "Unerwartete Angabe: " + what.substr(pos + mark.size());
    }
  }
  if (kind == "ExtrasError") return "Unerwartete Angabe";
  if (kind == "ConversionError" || kind == "ValidationError") return GermanValueError(what);
  if (kind == "RequiresError") {
    if (auto name = Before(what, " requires ")) {
      // 10 is the length of " requires " and also of " excludes " below, so what follows is the
      // other option.
      return *name + " erfordert " + what.substr(name->size() + 10);
    }
  }
  if (kind == "ExcludesError") {
    if (auto name = Before(what, " excludes ")) {
      return *name + " schließt " + what.substr(name->size() + 10) + " aus";
    }
  }
  if (kind == "FileError") {
    if (auto name = Before(what, " was not readable")) return "Datei nicht lesbar: " + *name;
  }
  if (kind == "OptionNotFound") {
    // If the message lacks " not found", the whole message is shown.
    return "Unbekannte Option: " + Before(what, " not found").value_or(what);
  }
  if (kind == "InvalidError") {
    // Only the part before the first colon is kept.
    return "Zu viele Argumente: " + what.substr(0, what.find(':'));
  }
  return "Fehlerhafte Befehlszeile";
}

// Installs one formatter shared by all apps, created on the first call, and a failure message
// prefixed with "lomira21-cli: ". It then regroups the options and recurses into subcommands, so
// it must be called after all options and subcommands have been added.
void GermanCommandLine(CLI::App& app) {
  static const auto formatter = std::make_shared<TGermanFormatter>();
  app.formatter(formatter);
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    // Errors other than parse errors get the general text.
    const auto* parse = dynamic_cast<const CLI::ParseError*>(&e);
    return "lomira21-cli: " + (parse ? GermanParseError(*parse) : std::string("Fehlerhafte Befehlszeile")) +
           "\n";
  });
  for (CLI::Option* option : app.get_options()) option->group(GermanGroup(option->get_group()));
  for (CLI::App* sub : app.get_subcommands({})) {
    sub->group(GermanGroup(sub->get_group()));
    GermanCommandLine(*sub);
  }
}

std::filesystem::path ProjectFolder(const std::string& project) {
  std::error_code ec;
  // The error_code overload does not throw. If it fails, it returns an empty path, and the parent
  // of an empty path is also empty.
  return std::filesystem::absolute(std::filesystem::path(project), ec).parent_path();
}

TFileUi ConsoleFileUi(const std::string& project, bool quiet) {
  TFileUi ui;
  ui.Message = [project](const std::string& text) {
    // The project is named only if the message does not already contain it, so it is never named
    // twice.
    PrintError(text.find(project) == std::string::npos ? project + ": " + text : text);
  };
  ui.ShowProtocol = [project, quiet](const std::vector<std::string>& lines) {
    // In quiet mode the protocol is left out entirely, heading included.
    if (quiet) return;
    PrintError(project + ": Meldungen beim Laden:");
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  };
  return ui;
}

int BadInput(const std::string& text) {
  PrintError(text);
  return kExitBadInput;
}

void PrintError(const std::string& text) {
  std::string line = text;
  // Line breaks and tabs become spaces, so each error is exactly one line on stderr.
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  std::fprintf(stderr, "lomira21-cli: %s\n", line.c_str());
}

void PrintErrorLines(const std::string& text) {
  std::string lines = text;
  // '\n' is kept here, so multi-line text stays multi-line, and only the first line carries the
  // prefix.
  for (char& c : lines) {
    if (c == '\r' || c == '\t') c = ' ';
  }
  std::fprintf(stderr, "lomira21-cli: %s\n", lines.c_str());
}

std::string FehlerText(const TFehler& fehler) {
  std::string text = fehler.message;
  // The file is put in front only if the message does not already name it. The line number is
  // appended only when it is positive, so the result reads, for example, "a.L21: text (Zeile 3)".
  if (!fehler.file.empty() && text.find(fehler.file) == std::string::npos) {
    text = fehler.file + ": " + text;
  }
  if (fehler.line > 0) text += " (Zeile " + std::to_string(fehler.line) + ")";
  return text;
}

}  // namespace lomira::cli
