#pragma once

// Marks what the control library offers to its hosts.
#define VORN_EXPORT __attribute__((visibility("default")))
