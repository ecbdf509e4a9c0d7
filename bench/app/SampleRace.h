#pragma once

class StationData;

// A small race for pictures and benchmarks: participants, runs on both slides, a current runner on
// each slide, one archived race and the PLC settings row. The data sets must be open.
namespace SampleRace {

// `runs` runs spread over the participants and both slides.
bool fill(StationData *data, int participants, int runs);

} // namespace SampleRace
