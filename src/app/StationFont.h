#pragma once

// The station's screen font: Tahoma, 11 pixels (8 points). Where the system does not offer Tahoma,
// the copies that come with Wine's fonts are registered with the application.
namespace StationFont {

// Registers Tahoma when needed and makes Tahoma -11 the application font. Returns false when Tahoma
// is neither installed nor loadable (the toolkit then substitutes a similar font).
bool install();

} // namespace StationFont
