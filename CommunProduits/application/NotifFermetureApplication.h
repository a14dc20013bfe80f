#pragma once

// The application-closing notification: a method without parameters, called
// once by the application's finalisation through the multicast invoker of its
// type.
//
// Errors: a subscriber that raises stops the publication and its exception
// reaches the application's Finaliser (ImplGestionGlobaleEvenements.h).
// Ownership: a subscription keeps a method, whose object must outlive it or
// unsubscribe; subscriptions go with the global event management. Threads:
// the main thread, as I_GestionGlobaleEvenements.h.

#include "objets/DescriptionMethode.h"

namespace kv {

KV_DECLARER_TYPE_METHODE(TNotifFermetureApplication, void());

}  // namespace kv
