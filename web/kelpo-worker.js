// The conversion, away from the page so that it stays responsive: the page posts the two files,
// the result's name and the code page, and hears the progress, then the outcome with the result.
// Ending the worker cancels the run; nothing of the result is kept.
'use strict';

// Parts of the result are gathered into one Blob every so many bytes, which the browser may keep
// on the disk, so that a large result is not held in this worker's memory.
const GatheredBytes = 32 * 1024 * 1024;

onmessage = async (event) => {
    const { engineBinary, decode, seed, partner, resultName, codePage } = event.data;
    const inputs = [seed, partner];
    const reader = new FileReaderSync();
    let result = new Blob([]);
    let parts = [];
    let partsBytes = 0;
    let committed = false;
    const gather = () => {
        result = new Blob([result, ...parts]);
        parts = [];
        partsBytes = 0;
    };
    let engine;
    try {
        engine = await createKelpoEngine({
            wasmBinary: engineBinary,
            kelpoReadInput(input, offset, target) {
                try {
                    const slice = inputs[input].slice(offset, offset + target.length);
                    const read = reader.readAsArrayBuffer(slice);
                    target.set(new Uint8Array(read));
                    return read.byteLength;
                } catch (unreadable) {
                    return -1;
                }
            },
            kelpoWriteResult(bytes) {
                parts.push(bytes);
                partsBytes += bytes.length;
                if (partsBytes >= GatheredBytes)
                    gather();
            },
            kelpoCommitResult() {
                gather();
                committed = true;
            },
            kelpoReportProgress(percent) {
                postMessage({ progress: percent });
            },
        });
    } catch (notStarted) {
        postMessage({ outcome: 'Failed', message: String(notStarted), result: null });
        return;
    }
    const ended = engine.convert(decode, seed.name, seed.size, partner.name, partner.size,
        resultName, codePage);
    postMessage({
        outcome: ended.outcome,
        message: ended.message,
        result: committed ? new Blob([result], { type: 'application/octet-stream' }) : null,
    });
};
