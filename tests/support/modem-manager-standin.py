#!/usr/bin/python3
# ModemManager as far as a program that asks which ports it holds sees it: on the bus at
# DBUS_SYSTEM_BUS_ADDRESS, one modem whose ports are the device names given ("pts/7", "ttyUSB2").
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MODEM_PORT_TYPE_AT = 3


class Manager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.DBus.ObjectManager", out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        ports = dbus.Array([dbus.Struct((name, dbus.UInt32(MODEM_PORT_TYPE_AT)), signature="su")
                            for name in sys.argv[1:]], signature="(su)")
        modem = {"org.freedesktop.ModemManager1.Modem": {"Manufacturer": "Trovenix test", "Ports": ports}}
        return {dbus.ObjectPath("/org/freedesktop/ModemManager1/Modem/0"): modem}


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
name = dbus.service.BusName("org.freedesktop.ModemManager1", bus)
manager = Manager(bus, "/org/freedesktop/ModemManager1")
print("ready", flush=True)
GLib.MainLoop().run()
