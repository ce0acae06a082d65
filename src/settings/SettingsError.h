#pragma once

#include "core/UserError.h"

// The settings file cannot be read or written.
class SettingsError : public UserError
{
public:
    using UserError::UserError;
};
