#pragma once

#include <QString>

// The two texts of the help box: a short start and the whole guide.
QString quickStartText();
QString fullInstructionsText();
