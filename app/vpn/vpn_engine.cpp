/*
 * Passes the parent to QObject and defaults the virtual destructor.
 */
#include "vpn/vpn_engine.h"

VpnEngine::VpnEngine(QObject* parent) : QObject(parent) {}

VpnEngine::~VpnEngine() = default;
