/*
 * Registers the trash-pile marker as a component named "Trash".
 */
#include "puzzle/Trash.h"

LX_REGISTER_COMPONENT(Code::Trash, "Trash")
