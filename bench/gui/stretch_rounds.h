#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/gui/machine_witness.h"
#include "bench/gui/ui_heartbeat.h"
#include "bench/gui/witness_runs.h"

// The UI thread's longest stretch in one step of the program (a page's first show, the start's deferred
// work), round by round, each round in a process of its own and set against the machine witness at its
// own moments: the round's stretch over the witness's median run about the round's span, in runs of the
// witness's fixed work. A round over the goal is run again, in a fresh process, up to kTries times in
// all, and counts as its last try; the step holds when every round, as it counts, is within the goal.
// Work the program does in every round goes over the goal in every try; a stall that strikes one round
// now and then (the host holding the UI thread's own core, which a witness on another core cannot see)
// does not strike the same round's next try. Nothing is excused on the witness's say: the figures of
// every try are printed, and what counts is a round measured.
namespace uibench {

// The part of a silence a step is judged on: its own work (Silence::ownWork), or the silence less the
// machine's delays (Silence::lessMachineWaits: its waits for a core, its idle event loop woken late),
// which counts its sleeps and its waits for locks too.
using SilenceMeasure = double Silence::*;

// A round's measure in runs of the witness's fixed work at its moments; nothing when the witness ran
// not at all.
std::optional<double> InWitnessRuns(const Silence& round, SilenceMeasure measure, const WitnessRuns& witness);

class StepRounds {
 public:
  static constexpr std::size_t kTries = 3;

  StepRounds(std::string what, double goal, SilenceMeasure measure)
      : m_what(std::move(what)), m_goal(goal), m_measure(measure) {}

  void AddRound(const Silence& first) { m_tries.push_back({first}); }
  // The rounds (by index) whose last try went over the goal and that have tries left.
  std::vector<std::size_t> ToTryAgain(const WitnessRuns& witness) const;
  void AddTry(std::size_t round, const Silence& again) { m_tries[round].push_back(again); }

  // Prints the figures (each round as it counts, every try over the goal and where its time went) and
  // the check; whether it holds.
  bool Report(const WitnessRuns& witness) const;

 private:
  std::string m_what;
  double m_goal;
  SilenceMeasure m_measure;
  std::vector<std::vector<Silence>> m_tries;  // each round's tries, in the order they ran
};

// A kind of round (a page's, the start's): its name, how one round of it runs (in a fresh process; its
// steps' silences, or nothing when it gave none), and its steps, each judged on its own rounds in the
// order of the round's silences.
struct RoundKind {
  std::string name;
  std::function<std::optional<std::vector<Silence>>()> run;
  std::vector<StepRounds> steps;
};

// `rounds` rounds of every kind, the kinds by turns so that the machine's load falls on all alike; then
// every round over a step's goal run again, by turns too, as long as tries are left (a round is run again
// whole; only the steps that went over their goal take the new try), judged against the witness's runs
// so far. Empty, or which round gave no silences.
std::string RunRounds(std::vector<RoundKind>& kinds, int rounds, const MachineWitness& witness);

}  // namespace uibench
