#pragma once
// Registers every screen the application loads by storyboard name and identifier.
void registerStoryboards();
