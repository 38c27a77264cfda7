#pragma once
// The program's framework object.

#include "shell/XfApplication.h"

class CfApplication : public XfApplication
{
public:
    CfApplication() = default;
    ~CfApplication() override = default;
};
