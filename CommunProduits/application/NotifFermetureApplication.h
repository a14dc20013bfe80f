#pragma once

// The application-closing notification: a method without parameters, called
// once by the application's finalisation through the multicast invoker of its
// type.

#include "objets/DescriptionMethode.h"

namespace kv {

KV_DECLARER_TYPE_METHODE(TNotifFermetureApplication, void());

}  // namespace kv
