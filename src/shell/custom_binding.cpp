/*
 * Moves in three callables, none of which may be empty when called.
 */
#include "shell/custom_binding.h"

CCustomBinding::CCustomBinding(ShowStep show, ChangedStep changed, StoreStep store)
    : show_(std::move(show)), changed_(std::move(changed)), store_(std::move(store)) {}
