# Every fuzz target, declared through ambrel_fuzz(name SOURCE file.cpp MAX_LEN bytes [SOURCES tree files…]
# [LINK libraries…] [SEEDS tree folders…]). Included twice: by tests/fuzz/CMakeLists.txt, whose ambrel_fuzz makes
# libFuzzer programs (scripts/fuzz), and by tests/fuzz/Replay.cmake, whose ambrel_fuzz makes programs of the main
# build that replay the saved inputs under CTest. SOURCE is relative to tests/fuzz, the rest to the tree's root.

# The helper's messages, and its key-probe report as the charging service reads it.
ambrel_fuzz(xpc-message-fuzz SOURCE XpcMessageFuzz.cpp MAX_LEN 4096
    SOURCES platform/XpcMessage.cpp platform/Value.cpp helper/protocol/AmbrelHelperProtocol.cpp)
ambrel_fuzz(capability-report-fuzz SOURCE CapabilityReportFuzz.cpp MAX_LEN 4096
    SOURCES charging/CapabilityReport.cpp charging/ChargingTypes.cpp)
# The simulated Mac's reply lines, decoded or found among the ones kept for their repeats.
ambrel_fuzz(sim-replies-fuzz SOURCE SimRepliesFuzz.cpp MAX_LEN 4096 SOURCES platform/sim/SimWireRepeats.cpp)
# The statistics library's result as the energy bridge parses it.
ambrel_fuzz(system-stats-fuzz SOURCE SystemStatsFuzz.cpp MAX_LEN 8192
    SOURCES energy/SystemStatsBridge.cpp platform/Value.cpp)
# Nearby headphones' proximity-pairing advertisements with their peripheral names.
ambrel_fuzz(proximity-pairing-fuzz SOURCE ProximityPairingFuzz.cpp MAX_LEN 512
    SOURCES devices/ProximityPairingDecoder.cpp platform/Value.cpp)
# The registry HID reader's reading of one service's properties.
ambrel_fuzz(hid-source-fuzz SOURCE HidSourceFuzz.cpp MAX_LEN 4096
    SOURCES devices/HIDServiceReading.cpp devices/DeviceKind.cpp platform/Value.cpp platform/LogEscaping.cpp)
# The GATT reader's characteristic values and its stored reading cache.
ambrel_fuzz(gatt-values-fuzz SOURCE GattValuesFuzz.cpp MAX_LEN 512
    SOURCES devices/GATTValues.cpp devices/GATTClassification.cpp devices/DeviceKind.cpp platform/Value.cpp
            platform/LogEscaping.cpp)
ambrel_fuzz(gatt-cache-fuzz SOURCE GattCacheFuzz.cpp MAX_LEN 4096
    SOURCES devices/GATTReadingCache.cpp platform/UserDefaults.cpp platform/AtomicFile.cpp platform/SafeFile.cpp
            platform/Value.cpp platform/Scheduler.cpp)
# The translation tables, as text and as the build compiles them.
ambrel_fuzz(strings-table-fuzz SOURCE StringsTableFuzz.cpp MAX_LEN 8192 SOURCES foundation/StringsTable.cpp)
# The device notes' inline links and emphasis.
ambrel_fuzz(inline-markdown-fuzz SOURCE InlineMarkdownFuzz.cpp MAX_LEN 1024 SOURCES ui/settings/devices/InlineMarkdown.cpp)
# Property lists, an iPhone's battery registry and the Watch relay's texts.
ambrel_fuzz(property-list-fuzz SOURCE PropertyListFuzz.cpp MAX_LEN 8192
    SOURCES platform/PropertyList.cpp platform/Value.cpp LINK PkgConfig::PLIST)
ambrel_fuzz(ios-battery-registry-fuzz SOURCE IOSBatteryRegistryFuzz.cpp MAX_LEN 8192
    SOURCES devices/mobile/IOSBatteryRegistry.cpp devices/mobile/IOSDevice.cpp platform/PropertyList.cpp
            platform/Value.cpp
    LINK PkgConfig::PLIST)
foreach(relay IN ITEMS "WatchRelayAnswer;watch-relay-answer;8192" "WatchRelayDeviceList;watch-relay-device-list;2048")
    list(GET relay 0 source)
    list(GET relay 1 name)
    list(GET relay 2 max_len)
    ambrel_fuzz(${name}-fuzz SOURCE ${source}Fuzz.cpp MAX_LEN ${max_len}
        SOURCES devices/mobile/WatchRelayText.cpp platform/PropertyList.cpp platform/Value.cpp platform/LogEscaping.cpp
        LINK PkgConfig::PLIST)
endforeach()
# The widget snapshot file and its dates; the snapshot tests' fixtures are seeds too.
ambrel_fuzz(widget-snapshot-fuzz SOURCE WidgetSnapshotFuzz.cpp MAX_LEN 8192
    SOURCES widgets/model/WidgetSnapshotCodec.cpp widgets/model/WidgetDateFormat.cpp widgets/model/WidgetSnapshot.cpp
    SEEDS tests/widgets/model/fixtures)

# Targets over whole libraries. The device service's merge over arbitrary reading sets, the classic-Bluetooth
# poller's reading of a paired device's properties, and the iOS device listing over arbitrary shim and idevice_id
# output.
ambrel_fuzz(device-merge-fuzz SOURCE DeviceMergeFuzz.cpp MAX_LEN 2048 LINK ambrel_devices)
ambrel_fuzz(classic-device-fuzz SOURCE ClassicSourceFuzz.cpp MAX_LEN 4096 LINK ambrel_devices)
ambrel_fuzz(ios-listing-fuzz SOURCE IOSListingFuzz.cpp MAX_LEN 2048 LINK ambrel_devices)
# The menu-bar pins' stored form.
ambrel_fuzz(menubar-pins-fuzz SOURCE MenuBarPinsFuzz.cpp MAX_LEN 4096 LINK ambrel_devices)

# The charger-check reader over fuzzed adapter details, port partners and e-markers; one USB device's fuzzed registry
# properties into a peripheral or a rejection line; the charger history's stored value, decoded and stored again.
ambrel_fuzz(charger-check-reader-fuzz SOURCE ChargerCheckReaderFuzz.cpp MAX_LEN 2048 LINK ambrel_power)
ambrel_fuzz(usb-peripheral-fuzz SOURCE USBPeripheralFuzz.cpp MAX_LEN 1024 LINK ambrel_power)
ambrel_fuzz(charger-history-fuzz SOURCE ChargerHistoryFuzz.cpp MAX_LEN 4096 LINK ambrel_power)

# The Battery page's level history: charge intervals and the level chart's bars over arbitrary sample lists.
ambrel_fuzz(level-history-fuzz SOURCE LevelHistoryFuzz.cpp MAX_LEN 4096 LINK ambrel_ui_insights_model)
# The widget bridge's stored forms: the device registry (app-group defaults) and the playground's custom sample.
ambrel_fuzz(widget-bridge-decoders-fuzz SOURCE WidgetBridgeDecodersFuzz.cpp MAX_LEN 8192 LINK ambrel_widgets_bridge)
# The widget host's state files and control lines.
ambrel_fuzz(widget-host-state-fuzz SOURCE WidgetHostStateFuzz.cpp MAX_LEN 8192 LINK ambrel_widget_host)
