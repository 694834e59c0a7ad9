/*
 * Defines the program's shared event hub, which starts without listeners.
 */
#include "app/events/PXEvents.h"

PXEvents AppEvents;
