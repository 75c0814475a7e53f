/*
 * Runs a modal form that makes passwords from the caller's options and hands back the one on show
 * when the user accepts. GeneratorScreen holds the six bytes the form's fields edit, the current
 * candidate and a reference to the options. Events that are neither a button nor F3 go to Follow,
 * which reads those bytes and calls Draw only when a number changed; toggles, New and F3 call Draw
 * directly. Draw makes the candidate, and accepting moves it out after the form has closed.
 * Choices are written straight into the caller's options, so they remain even after a cancel.
 */
#include "view/generator_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/password_strength.h"
#include "sites/generator/word_list.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/commands.h"
#include "ui/modal_form.h"

namespace view {

namespace {

constexpr int kLengthField = 1;
constexpr int kWordsField = 2;
// The length takes bytes 0 to 3 of the form's data and the word count bytes 4 and 5; data_ is
// sized from the same constants.
constexpr size_t kLengthOffset = 0;
constexpr size_t kLengthBytes = 4;
constexpr size_t kWordsOffset = 4;
constexpr size_t kWordsBytes = 2;
constexpr int kCandidateRow = 8;
constexpr int kStrengthRow = 9;

// Ties a button's command to the option it flips, so that Toggle and Draw work from one table.
struct ClassButton {
  int command;
  bool sites::GeneratorOptions::*member;
};

constexpr ClassButton kClassButtons[] = {
    {ui::kCmdGenUpper, &sites::GeneratorOptions::upper},
    {ui::kCmdGenLower, &sites::GeneratorOptions::lower},
    {ui::kCmdGenDigits, &sites::GeneratorOptions::digits},
    {ui::kCmdGenSymbols, &sites::GeneratorOptions::symbols},
    {ui::kCmdGenLookalikes, &sites::GeneratorOptions::no_lookalikes},
};

// Writes the number left-aligned and pads with spaces: 16 in the four-byte length area becomes
// "16" and two spaces, which NumberIn reads back as 16.
void PutNumber(std::span<uint8_t> area, int value) {
  std::fill(area.begin(), area.end(), uint8_t{' '});
  const std::string text = std::to_string(value);
  std::copy_n(text.begin(), std::min(text.size(), area.size()), area.begin());
}

// The digits typed in an area (blank: 0).
int NumberIn(std::span<const uint8_t> area) {
  int value = 0;
  for (const uint8_t c : area) {
    // Reading ends at the first byte that is no digit, so the padding after a number is ignored.
    // The areas hold at most four digits, so the value stays within 9999.
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string StrengthLine(const platform::PasswordStrength& strength) {
  static constexpr const char* kScoreWords[] = {"too guessable", "very guessable",
                                                "somewhat guessable", "safely unguessable",
                                                "very unguessable"};
  // The score picks one of five phrases and is clamped to stay inside the table; 41.6 bits with
  // score 3 reads "Strength: 42 bits, safely unguessable".
  std::string line = "Strength: " + std::to_string(std::lround(strength.bits)) + " bits, " +
                     kScoreWords[std::clamp(strength.score, 0, 4)];
  if (!strength.reason.empty()) line += " (" + strength.reason + ")";
  return line;
}

class GeneratorScreen {
 public:
  GeneratorScreen(sites::GeneratorOptions& options, const std::vector<std::string>* words,
                  int field_width)
      : options_(options), words_(words), field_width_(field_width) {
    if (!words_) options_.words = 0;
    // The clamp needs a field_width of at least 1. It corrects the caller's options too, before
    // the fields are filled from them.
    options_.length = std::clamp(options_.length, 1, field_width_);
    PutNumber(std::span(data_).subspan(kLengthOffset, kLengthBytes), options_.length);
    PutNumber(std::span(data_).subspan(kWordsOffset, kWordsBytes), options_.words);
  }

  std::span<uint8_t> data() { return data_; }

  // Takes up what the fields hold; draws anew when anything changed.
  void Follow(tk::Form& form) {
    sites::GeneratorOptions typed = options_;
    // The typed length is not clamped: a blank field gives 0, and Draw shows the reason when no
    // candidate comes of it.
    typed.length = NumberIn(std::span(data_).subspan(kLengthOffset, kLengthBytes));
    typed.words = words_ ? NumberIn(std::span(data_).subspan(kWordsOffset, kWordsBytes)) : 0;
    // Unchanged numbers keep the candidate, so moving about the form does not replace the password
    // on show. drawn_ forces the first draw, when the fields still equal the options.
    if (typed.length != options_.length || typed.words != options_.words || !drawn_) {
      options_.length = typed.length;
      options_.words = typed.words;
      Draw(form);
    }
  }

  void Toggle(tk::Form& form, int command) {
    for (const ClassButton& b : kClassButtons) {
      if (b.command == command) options_.*b.member = !(options_.*b.member);
    }
    Draw(form);
  }

  // A new candidate, or the reason there is none, with the class marks.
  void Draw(tk::Form& form) {
    drawn_ = true;
    for (const ClassButton& b : kClassButtons) {
      for (const tk::ControlSpec& c : form.spec().controls) {
        // The mark stands four columns left of its button, so a button at column 5 has it at
        // column 1; further left there is no room for it.
        if (c.command == b.command && c.col > 4) {
          form.Write(c.row, c.col - 4, options_.*b.member ? "[x]" : "[ ]");
        }
      }
    }
    sites::GeneratePasswordInto(options_, words_, field_width_, candidate_);
    // Both rows are blanked first, so that a shorter password leaves no tail of a longer one and
    // no strength line stays beside a problem.
    const std::string blank(static_cast<size_t>(form.cols()), ' ');
    form.Write(kCandidateRow, 1, blank);
    form.Write(kStrengthRow, 1, blank);
    if (candidate_.empty()) {
      form.Write(kCandidateRow, 3, Problem());
      return;
    }
    form.Write(kCandidateRow, 3, "Password: ");
    // "Password: " is ten characters from column 3, which puts the candidate at column 13.
    form.Write(kCandidateRow, 13, candidate_.view());
    form.Write(kStrengthRow, 3, StrengthLine(estimator_.Estimate(candidate_.view())));
  }

  // Moves the candidate out, so it is taken once, after the last draw.
  sites::PasswordBuffer TakeCandidate() { return std::move(candidate_); }
  bool has_candidate() const { return !candidate_.empty(); }

 private:
  std::string Problem() const {
    const std::optional<std::string> problem =
        sites::GeneratorProblem(options_, words_, field_width_);
    if (!problem) return "No password could be made";
    // These comparisons depend on the exact wording GeneratorProblem returns; a text not matched
    // here is shown as it is after "No password: ".
    if (*problem == "longer than the field" || *problem == "a bad length") {
      return "The length must be 1 to " + std::to_string(field_width_);
    }
    if (*problem == "the words do not fit") {
      return "That many words do not fit in " + std::to_string(field_width_) + " characters";
    }
    if (*problem == "no character class is left") return "Choose at least one kind of character";
    return "No password: " + *problem;
  }

  sites::GeneratorOptions& options_;
  const std::vector<std::string>* words_;
  int field_width_;
  std::array<uint8_t, kLengthBytes + kWordsBytes> data_{};
  sites::PasswordBuffer candidate_;
  platform::StrengthEstimator estimator_;
  bool drawn_ = false;
};

// Without a word list the row of the words field offers nothing.
void LeaveOutWords(tk::FormSpec& spec) {
  int row = -1;
  for (const tk::ControlSpec& c : spec.controls) {
    if (c.id == kWordsField && c.kind == tk::ControlKind::kTextField) row = c.row;
  }
  // Everything on the field's row goes, not just the field itself.
  std::erase_if(spec.controls, [row](const tk::ControlSpec& c) { return c.row == row; });
}

}  // namespace

sites::PasswordBuffer RunGeneratorForm(ui::UiContext& ui, const settings::SettingsFiles& files,
                                       sites::GeneratorOptions& options, int field_width) {
  // The screen keeps a pointer to this list, so it has to outlive the form run.
  const std::optional<std::vector<std::string>> words =
      sites::LoadWordList(sites::WordListPath(files));
  GeneratorScreen screen(options, words ? &*words : nullptr, field_width);
  bool chosen = false;
  ui::FormRun run;
  run.number = ui::kFormGenerator;
  run.name = "generator";
  run.data = screen.data();
  if (!words) run.adjust = LeaveOutWords;
  run.setup = [&screen](tk::Form& form) {
    form.Focus(kLengthField);
    screen.Follow(form);
  };
  run.on_event = [&](const tk::Event& event, tk::Form& form) {
    switch (event.code) {
      case tk::kEvAccept:
      case ui::kCmdGenOk:
        // Takes up a number typed just before accepting, so the password handed back fits the
        // fields. With no candidate the form stays open, showing the reason.
        screen.Follow(form);
        if (!screen.has_candidate()) return ui::FormStep::kContinue;
        chosen = true;
        return ui::FormStep::kClose;
      case tk::kEvCancel:
      case ui::kCmdGenCancel: return ui::FormStep::kClose;
      case ui::kCmdGenNew: screen.Draw(form); return ui::FormStep::kContinue;
      case ui::kCmdGenUpper:
      case ui::kCmdGenLower:
      case ui::kCmdGenDigits:
      case ui::kCmdGenSymbols:
      case ui::kCmdGenLookalikes: screen.Toggle(form, event.code); return ui::FormStep::kContinue;
      default: break;
    }
    if (event.key == tk::kKeyF3) {
      screen.Draw(form);
    } else {
      screen.Follow(form);
    }
    return ui::FormStep::kContinue;
  };
  ui::RunModalForm(ui, run);
  // An empty buffer tells the caller that nothing was chosen.
  if (!chosen) return {};
  return screen.TakeCandidate();
}

}  // namespace view
