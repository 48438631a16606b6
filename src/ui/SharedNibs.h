#pragma once
// Registers the interface files of the shared views with the kit; the start-up calls it once.
void registerSharedNibs();
