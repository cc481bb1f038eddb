#pragma once
// Registration of the types of the debug tools in the running game: the game's types, the debug
// library's types, then GameDebugTools. The app calls it once at start-up, before the game's
// scene is read.

void RegisterGameDebugTypes();
