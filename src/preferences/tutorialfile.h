#pragma once

// Writes the tutorial's example table of 100 invented people to
// "Tutorial (Fake Data).csv" in the application-data folder, replacing the
// file. Silent on failure; a missing folder is not created. GUI thread.
void makeTutorialFile();
