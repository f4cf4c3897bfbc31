#include "temp_vault_dir.h"
