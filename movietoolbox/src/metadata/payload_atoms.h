// The payload-atom loop lives in io/; this name stays for callers that include it here.
#pragma once
#include "io/payload_atoms.h"
