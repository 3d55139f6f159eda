// Holds the meta-object of the notifier.
#include "ExtractNotifer.h"
