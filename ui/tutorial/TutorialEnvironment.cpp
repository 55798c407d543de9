/*
 * Derives the resources folder from the bundle's path; an empty path stays empty instead of
 * becoming "/Resources".
 */
#include "ui/tutorial/TutorialEnvironment.h"

#include "platform/BundleInfo.h"

namespace tutorial {

QString TutorialEnvironment::bundledResourcesFolder()
{
    const QString bundle = platform::BundleInfo::main().bundlePath();
    return bundle.isEmpty() ? QString() : bundle + QStringLiteral("/Resources");
}

} // namespace tutorial
