#include "engine/ClipLibrary.h"
