#pragma once

class TAbra;

// What a screen reader or a black-box tool reads of a lamp: an indicator named after the lamp
// ("PortOpen", "ZoldLampa1"), checked while it is lit, with the value "világít" (lit) or "sötét" (dark).
namespace AccessibleLamp {

// Installs the factory (once per process; later calls do nothing). Every lamp does it when it is made.
void install();

// Tells assistive tools that the lamp has been lit or darkened.
void activeChanged(TAbra *lamp);

} // namespace AccessibleLamp
