// The milligrams per drop the titration plan rests on, taken from the
// estimate of a composition (composer/stima_ricetta.h):
// its figures per drop of the oil extract, whether they are estimates, and
// the settings they come from.
#pragma once

#include "composer/stima_rules.h"
#include "composer/titolazione_rules.h"

namespace vdl {

// The figures per drop of `s` (an oil extract's), `stima` unless every
// figure known comes from the pharmacy's titration, `fonte` the settings:
// "stima: resa 75 %, 28 gocce/ml", "titolazione della farmacia: THC 16.5
// mg/ml, 28 gocce/ml", or both.
FigureGoccia figure_goccia_da_stima(const Stima& s);

struct Composizione;
// The same for a composition snapshot (its substances, oil and settings of
// the estimate).
FigureGoccia figure_goccia(const Composizione& c);

}  // namespace vdl
