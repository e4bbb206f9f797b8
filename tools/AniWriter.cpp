#include "AniWriter.h"
