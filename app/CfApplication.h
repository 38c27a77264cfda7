#pragma once
// The program's framework object.

#include "app/XfApplication.h"

class CfApplication : public XfApplication {
public:
    CfApplication() = default;
    ~CfApplication() override = default;
};
