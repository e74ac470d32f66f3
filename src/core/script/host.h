// What a script sees of the model and the run: the interface the system model implements.
#pragma once

#include <string_view>

namespace lomira {

// Class of a component as the component queries tell them apart.
enum class TScriptElementClass {
  Bauwerk,   // overflow structures, tanks, local measures, discharge points (TBauwerk family)
  Netz,      // sewer nets (TKEZ family)
  Sonstige,  // every other component
};

// Values of one component that the component queries read. Volumes are those of one time
// step in m³; the interpreter converts them to l/s.
struct TScriptElementValues {
  TScriptElementClass klasse = TScriptElementClass::Sonstige;
  int order = 0;                     // position in the run's computation order
  double volumen = 0.0;              // storage volume as entered, m³ (structures)
  double inhalt = 0.0;               // current storage content, m³ (structures)
  double drossel = 0.0;              // design throttle outflow as entered, l/s (structures)
  double qd = 0.0;                   // current throttle outflow QD, l/s (structures)
  double zufluss = 0.0;              // inflow volume of the current step, m³ (nets: incl. own runoff)
  double zuflussVorher = 0.0;        // inflow volume of the last completed step, m³
  double eigenabfluss = 0.0;         // nets: own runoff volume of the current step, m³
  double eigenabflussVorher = 0.0;   // nets: own runoff volume of the last completed step, m³
  double drosselabfluss = 0.0;       // structures: throttled outflow volume of the step, m³
};

// The model and the current run as the interpreter reaches them. A run implements it with
// its TScriptRunner (simulation/script_runner.h); the interpreter holds a non-owning pointer.
class TScriptHost {
 public:
  virtual ~TScriptHost() = default;

  // Run clock: date-time of the current step (days since 30.12.1899), step in minutes and
  // seconds, balance period.
  virtual double CurrentTime() const = 0;
  virtual double StepMinutes() const = 0;
  virtual double StepSeconds() const = 0;
  virtual double BalanceStart() const = 0;
  virtual double BalanceEnd() const = 0;
  // The computer's date and time (NOW).
  virtual double Now() const = 0;

  // Fills out for the component of that name (compared without regard to case); false when
  // no such component exists.
  virtual bool GetElementValues(std::string_view name, TScriptElementValues& out) const = 0;
  // Sets the throttle outflow QD (l/s) of the named component; components without a throttle
  // outflow ignore it.
  virtual void SetQD(std::string_view name, double qd) = 0;
  // The range QD of the named component may take (l/s); false when the host sets none. A
  // script that assigns a value outside it fails.
  virtual bool QDRange(std::string_view /*name*/, double& /*low*/, double& /*high*/) const {
    return false;
  }
  // Receives the text of SHOW; a run collects it, a form may show it.
  virtual void Show(std::string_view text) = 0;
};

}  // namespace lomira
