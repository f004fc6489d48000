#pragma once

// The game's sounds, synthesized in code at start-up.
class ClipLibrary {
};
