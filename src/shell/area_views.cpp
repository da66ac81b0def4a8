#include "shell/view_registry.h"

// Each area adds its views here as they are written.
void RegisterAreaViews() {}
