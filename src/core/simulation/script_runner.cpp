// The control scripts of a run.
#include "simulation/script_runner.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "base/datetime.h"
#include "base/formats.h"
#include "base/text.h"
#include "model/input_ranges.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/structures.h"
#include "script/interpreter.h"
#include "simulation/simulation.h"

namespace lomira {

namespace {

// Days between 30.12.1899 and 01.01.1970.
constexpr double kUnixEpochDays = 25569.0;

// The message of a script that failed in the step at `stamp`. The step budget's message
// names the component already.
std::string RunFailureText(const std::string& component, const std::string& stamp,
                           const std::string& reason) {
  // When the failure text already begins with the component prefix, only the step's time is
  // appended. This is the case for the step budget's message. Any other reason gets the prefix,
  // the word "fehlerhaft" and the time placed in front of it.
  const std::string prefix = "Script von \"" + component + "\"";
  if (reason.rfind(prefix, 0) == 0) return reason + ", Simulationszeit " + stamp;
  return prefix + " fehlerhaft, Simulationszeit " + stamp + ": " + reason;
}

}  // namespace

// Budget and Value have their own row texts. Function, and any fault value no case lists, falls
// through to the function text.
const char* ScriptFailureRowText(TScriptFault fault) {
  switch (fault) {
    case TScriptFault::Budget:
      return kScriptBudgetText;
    case TScriptFault::Value:
      return kScriptValueText;
    case TScriptFault::Function:
      break;
  }
  return kScriptFunctionText;
}

TScriptRunner::TScriptRunner(TSimulation& run)
    : run_(&run), interpreter_(&run.Model().Interpreter) {}

// The interpreter is unbound only while this runner is still its host, so a binding made later by
// another runner stays in place.
TScriptRunner::~TScriptRunner() {
  // A form's check after the run must not reach a run that no longer exists.
  if (interpreter_->Host() == this) {
    interpreter_->SetHost(nullptr);
    interpreter_->SetGlobalStore(nullptr);
  }
}

void TScriptRunner::BeginRun() {
  interpreter_->SetHost(this);
  TNET* node = run_->Model().CurrentNet();
  interpreter_->SetGlobalStore(node ? &node->ScriptVariables : nullptr);
  interpreter_->Globals().Clear();

  failed_ = false;
  failureFault_ = TScriptFault::Function;
  failure_ = TFehler{};
  failureReason_.clear();
  shown_.clear();
  dropped_ = 0;

  // Rain gauges come first with Order -1, then the elements with their index in the computation
  // order. GetElementValues relies on that index to find the previous inflow.
  entries_.clear();
  for (TREG* g : run_->Gauges) entries_.push_back({g, g->Name(), -1});
  for (std::size_t i = 0; i < run_->Elements.size(); ++i) {
    TElement* e = run_->Elements[i];
    entries_.push_back({e, e->Name(), static_cast<int>(i)});
  }
  // The two index vectors are sorted copies of 0..n-1. FindByName and FindByElement binary-search
  // them instead of scanning entries_. With duplicate names the unstable sort leaves open which of
  // them a name lookup finds.
  byName_.resize(entries_.size());
  byElement_.resize(entries_.size());
  for (TEntry& entry : entries_) {
    // ThrottleRange fills QDLow and QDHigh. Its result tells whether the component has a throttle
    // range at all.
    entry.HasQDRange = ThrottleRange(*entry.Element, entry.QDLow, entry.QDHigh);
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) byName_[i] = byElement_[i] = i;
  std::sort(byName_.begin(), byName_.end(), [&](std::size_t a, std::size_t b) {
    return CompareTextIgnoringCase(entries_[a].Name, entries_[b].Name) < 0;
  });
  std::sort(byElement_.begin(), byElement_.end(), [&](std::size_t a, std::size_t b) {
    // std::less gives a total order on pointers to unrelated objects, which the built-in < does
    // not guarantee.
    return std::less<const TElement*>()(entries_[a].Element, entries_[b].Element);
  });
  // One zero per element: in the first step every script sees 0 as the previous inflow.
  previousInflow_.assign(run_->Elements.size(), 0.0);
}

const TScriptRunner::TEntry* TScriptRunner::FindByName(std::string_view name) const {
  const auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                                   [&](std::size_t i, std::string_view n) {
                                     return CompareTextIgnoringCase(entries_[i].Name, n) < 0;
                                   });
  // lower_bound only yields the first name that is not smaller, so a case-insensitive equality
  // test decides whether the name was found.
  if (it == byName_.end() || CompareTextIgnoringCase(entries_[*it].Name, name) != 0) return nullptr;
  return &entries_[*it];
}

const TScriptRunner::TEntry* TScriptRunner::FindByElement(const TElement* element) const {
  const auto it = std::lower_bound(byElement_.begin(), byElement_.end(), element,
                                   [&](std::size_t i, const TElement* e) {
                                     return std::less<const TElement*>()(entries_[i].Element, e);
                                   });
  if (it == byElement_.end() || entries_[*it].Element != element) return nullptr;
  return &entries_[*it];
}

TScriptCheckResult TScriptRunner::CheckScript(TElement& element) {
  TScriptCheckResult result;
  // Code is cleared first, so every early return below leaves the element without a compiled
  // program.
  element.Code.clear();
  const TEntry* entry = FindByElement(&element);
  // The name of the run's entry is preferred, so that messages match those of the run. An element
  // outside the run falls back to its own name.
  const std::string name = entry ? entry->Name : element.Name();
  std::vector<std::string> errors;
  TScriptCode code;
  // A failure can come back two ways: as the error of the call itself, from a compile-time
  // function, or as entries in `errors`, from syntax.
  const auto prepared = interpreter_->PrepareScript(element.Script, code, errors);
  if (!prepared) {
    // A function evaluated at compile time failed: a function name or argument is wrong.
    result.Text = kScriptFunctionText;
    result.Details.push_back(prepared.error().message);
    return result;
  }
  if (!errors.empty()) {
    result.Text = kScriptFaultyText;
    result.Details = std::move(errors);
    return result;
  }
  // An empty result Text means the check passed. Code stays empty, so HasScripts does not count
  // this element.
  if (code.empty()) return result;  // only comments: nothing to run

  // The test run leaves no trace in the flows: the throttle outflow goes back to the value
  // the run set-up gave it (QM, or the unthrottled value of a discharge point without
  // throttling).
  auto* structure = dynamic_cast<TBauwerk*>(&element);
  const double qd = structure ? structure->QD : 0.0;
  const auto ran = interpreter_->DoScript(name, code);
  // QD is restored whether or not the test run succeeded.
  if (structure) structure->QD = qd;
  if (!ran) {
    result.Text = ScriptFailureRowText(interpreter_->LastFault());
    result.Details.push_back(ran.error().message);
    return result;
  }
  element.Code = std::move(code);
  return result;
}

bool TScriptRunner::HasScripts() const {
  return std::any_of(run_->Elements.begin(), run_->Elements.end(),
                     [](const TElement* e) { return e->ScriptActive && !e->Code.empty(); });
}

// The count is the smaller of the two sizes, so an element list that grew after BeginRun is never
// read past previousInflow_.
void TScriptRunner::RecordPreviousInflows() {
  const std::vector<TElement*>& elements = run_->Elements;
  const std::size_t n = std::min(elements.size(), previousInflow_.size());
  for (std::size_t i = 0; i < n; ++i) previousInflow_[i] = elements[i]->State.Current.Q;
}

void TScriptRunner::RunScript(TElement& element, TStepContext& run) {
  // After the first failure every later call returns at once. The fault, reason and time recorded
  // below therefore stay those of the first failure.
  if (failed_) return;
  const TEntry* entry = FindByElement(&element);
  if (!entry) return;  // not part of this run
  const auto ran = interpreter_->DoScript(entry->Name, element.Code);
  if (ran) return;
  failed_ = true;
  // LastFault is read straight after the failed DoScript, before any other script can change it.
  failureFault_ = interpreter_->LastFault();
  failureReason_ = ran.error().message;
  const std::string stamp = FormatDateTime("dd.mm.yy hh:nn:ss", run.Clock);
  failure_ = TFehler{RunFailureText(entry->Name, stamp, failureReason_), {}, 0, 0, entry->Name};
}

// --- TScriptHost -------------------------------------------------------------------------------

double TScriptRunner::CurrentTime() const { return run_->Context.Clock; }
double TScriptRunner::StepMinutes() const { return run_->Context.StepMinutes; }
double TScriptRunner::StepSeconds() const { return run_->Context.StepSeconds; }
double TScriptRunner::BalanceStart() const { return run_->Context.BalanceStart; }
double TScriptRunner::BalanceEnd() const { return run_->Context.BalanceEnd; }

double TScriptRunner::Now() const {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The local wall-clock time as a date-time.
  const double seconds = static_cast<double>(t) + static_cast<double>(local.tm_gmtoff);
  return kUnixEpochDays + seconds / 86400.0;
}

bool TScriptRunner::GetElementValues(std::string_view name, TScriptElementValues& out) const {
  const TEntry* entry = FindByName(name);
  if (!entry) return false;
  const TElement& e = *entry->Element;
  // The output is reset so that fields of other component classes read as their defaults.
  out = TScriptElementValues{};
  out.order = entry->Order;
  out.zufluss = e.State.Current.Q;
  // Only run elements (Order ≥ 0) have a recorded previous inflow; rain gauges keep the default.
  if (entry->Order >= 0 && static_cast<std::size_t>(entry->Order) < previousInflow_.size()) {
    out.zuflussVorher = previousInflow_[static_cast<std::size_t>(entry->Order)];
  }
  if (const auto* b = dynamic_cast<const TBauwerk*>(&e)) {
    out.klasse = TScriptElementClass::Bauwerk;
    out.volumen = b->V;
    out.inhalt = b->Storage.Current.Q;
    out.drossel = b->QM;
    out.qd = b->QD;
    out.drosselabfluss = b->Outflow.Current.Q;
  } else if (const auto* net = dynamic_cast<const TKEZ*>(&e)) {
    out.klasse = TScriptElementClass::Netz;
    out.eigenabfluss = net->RunoffState.Current.Q;
    // For nets the previous inflow is rebuilt from the net's own previous discharge and runoff,
    // replacing the value recorded by the post-pass.
    out.zuflussVorher = net->PreviousDischarge + net->PreviousRunoff;
    out.eigenabflussVorher = net->PreviousRunoff;
  }
  return true;
}

void TScriptRunner::SetQD(std::string_view name, double qd) {
  const TEntry* entry = FindByName(name);
  // Unknown names are ignored, and so are components that are not structures.
  if (!entry) return;
  // A negative throttle outflow would let the structure hand on more water than it holds.
  if (auto* b = dynamic_cast<TBauwerk*>(entry->Element)) b->QD = std::max(qd, 0.0);
}

bool TScriptRunner::QDRange(std::string_view name, double& low, double& high) const {
  const TEntry* entry = FindByName(name);
  // On false, low and high are left untouched.
  if (!entry || !entry->HasQDRange) return false;
  low = entry->QDLow;
  high = entry->QDHigh;
  return true;
}

void TScriptRunner::Show(std::string_view text) {
  // Texts beyond the cap are only counted. ReportShowTexts turns that count into one summary row.
  if (shown_.size() >= kMaxShowTexts) {
    ++dropped_;
    return;
  }
  shown_.push_back({run_->Context.ClockSeconds, std::string(interpreter_->CurrentComponent()),
                    std::string(text)});
}

}  // namespace lomira
