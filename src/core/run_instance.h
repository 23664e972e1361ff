#pragma once
// The one instance of a class for the running program, created on first use. A run of the
// program is one shared connection: when start-up makes a new gConn (a new sign-in after the
// program state was reset), the next use makes a new instance.
#include <memory>

#include "core/globals.h"

template <class T>
T& RunInstance() {
  static std::unique_ptr<T> instance;
  static std::weak_ptr<db::Connection> run;
  if (!instance || run.lock() != gConn) {
    instance = std::make_unique<T>();
    run = gConn;
  }
  return *instance;
}
