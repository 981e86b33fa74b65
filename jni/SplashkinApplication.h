#pragma once
// The application the library's first renderer init creates.

#include <memory>

#include "engine/services/Application.h"

std::unique_ptr<engine::Application> splashkinCreateApplication();
