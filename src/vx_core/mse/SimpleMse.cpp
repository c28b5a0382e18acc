#include "mse/SimpleMse.h"

core::SimpleMse::~SimpleMse() = default;
