// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversionwait.h"

#include <QEventLoop>
#include <QPointer>

ConversionResult convertAndWait(const Converter& converter, const ConversionRequest& request)
{
    ConversionResult result;
    QEventLoop loop;
    QPointer<ConversionJob> job = converter.start(request);
    QObject::connect(job, &ConversionJob::finished, &loop, [&](const ConversionResult& finished) {
        result = finished;
        loop.quit();
    });
    loop.exec();
    // QPointer reads null when the job was already destroyed, and deleting a null pointer does
    // nothing. The result was copied out in the lambda before this.
    delete job.data();
    return result;
}
