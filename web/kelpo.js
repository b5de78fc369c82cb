// The page's behaviour: the window's, with every rule of names, headers and conversion in the
// engine (web/kelpo_web.cpp); this script only moves files and texts between the page and it.
'use strict';

(async function () {
    const $ = (id) => document.getElementById(id);
    const page = {
        encode: document.querySelector('input[name=function][value=encode]'),
        decode: document.querySelector('input[name=function][value=decode]'),
        seedFile: $('seed-file'), seedName: $('seed-name'),
        figureFile: $('figure-file'), figureName: $('figure-name'),
        differenceFile: $('difference-file'), differenceName: $('difference-name'),
        originalSeedRow: $('original-seed-row'), originalSeed: $('original-seed'),
        codePage: $('code-page'),
        convert: $('convert'), cancel: $('cancel'), progress: $('progress'),
        notice: $('notice'), failure: $('failure'), result: $('result'), download: $('download'),
        loading: $('loading'), form: $('kelpo'),
    };

    // The engine runs here for the names and headers, and in a worker for each conversion; both
    // from blob: addresses, as a page opened from a file:// address may load neither from a file.
    const engineBinary = Uint8Array.from(atob(KelpoEngineBinary), (c) => c.charCodeAt(0));
    const script = (parts) => URL.createObjectURL(new Blob(parts, { type: 'text/javascript' }));
    await new Promise((resolve, reject) => {
        const element = document.createElement('script');
        element.src = script([KelpoEngineSource]);
        element.onload = resolve;
        element.onerror = reject;
        document.head.append(element);
    });
    const engine = await createKelpoEngine({ wasmBinary: engineBinary });
    const workerAddress = script([KelpoEngineSource, '\n', KelpoWorkerSource]);

    const chosen = { seed: null, figure: null, difference: null };
    let header = null; // the difference file's first bytes and what the engine read there
    let worker = null;
    let resultAddress = null;
    // A page made by figure_page.py carries its difference file: only the seed is the user's.
    const carried = typeof KelpoFigure !== 'undefined';

    const decoding = () => page.decode.checked;
    const codePage = () => Number(page.codePage.value);

    // The window's captions and hints, from its one description.
    const texts = engine.controlTexts();
    for (let i = 0; i < texts.size(); ++i) {
        const control = texts.get(i);
        for (const element of document.querySelectorAll(`[data-caption="${control.name}"]`))
            element.textContent = control.caption;
        for (const element of document.querySelectorAll(`[data-hint="${control.name}"]`))
            element.textContent = control.hint;
    }
    texts.delete();

    const codePages = engine.codePages();
    for (let i = 0; i < codePages.size(); ++i) {
        const number = codePages.get(i);
        const option = document.createElement('option');
        option.value = number;
        option.textContent = 'Windows-' + number;
        page.codePage.append(option);
    }
    codePages.delete();
    page.codePage.value = engine.userCodePage(navigator.language);

    function say(notice, failure = '') {
        page.notice.textContent = notice;
        page.failure.textContent = failure;
    }

    function dropResult() {
        if (resultAddress)
            URL.revokeObjectURL(resultAddress);
        resultAddress = null;
        page.result.hidden = true;
    }

    // Which controls the function lets the user use, and whether Convert has what it needs.
    function update() {
        const decode = decoding();
        page.figureFile.disabled = decode || worker !== null;
        page.differenceFile.disabled = !decode || worker !== null || carried;
        page.seedFile.disabled = worker !== null;
        page.figureName.readOnly = !decode;
        page.differenceName.readOnly = decode;
        page.originalSeedRow.hidden = !decode;
        const partner = decode ? chosen.difference : chosen.figure;
        const resultName = (decode ? page.figureName : page.differenceName).value;
        page.convert.disabled = worker !== null || !chosen.seed || !partner || resultName === '';
        page.cancel.hidden = worker === null;
        page.progress.hidden = worker === null;
    }

    function showOriginalSeed() {
        page.originalSeed.value = header && header.reading.valid ? header.reading.seedName : '';
    }

    async function readDifferenceFile(file) {
        const bytes = new Uint8Array(await file.slice(0, engine.headerBytesEnough).arrayBuffer());
        header = { bytes, name: file.name, reading: engine.readHeader(bytes, file.name, codePage()) };
        showOriginalSeed();
        if (header.reading.failure !== '')
            say('', header.reading.failure);
        else if (!header.reading.valid)
            say(engine.invalidPcfFormatText);
        else
            page.figureName.value = engine.figureNameFor(file.name);
    }

    // Busy while a chosen file is read, so that assistive technology waits for what follows.
    async function choose(role, file) {
        page.form.setAttribute('aria-busy', 'true');
        say('');
        dropResult();
        chosen[role] = file;
        page[role + 'Name'].value = file.name;
        try {
            if (role === 'figure') {
                const differenceName = engine.differenceNameFor(file.name);
                if (differenceName !== '')
                    page.differenceName.value = differenceName;
            } else if (role === 'difference') {
                await readDifferenceFile(file);
            }
        } catch (unreadable) {
            // The browser could not read the file: it was moved or changed since its choice.
            say('', unreadable.message);
        } finally {
            update();
            page.form.setAttribute('aria-busy', 'false');
        }
    }

    function clearPartners() {
        chosen.figure = chosen.difference = null;
        header = null;
        for (const field of [page.figureName, page.differenceName, page.originalSeed])
            field.value = '';
        for (const input of [page.figureFile, page.differenceFile])
            input.value = '';
    }

    for (const role of ['seed', 'figure', 'difference']) {
        const input = page[role + 'File'];
        input.addEventListener('change', () => {
            if (input.files.length > 0)
                choose(role, input.files[0]);
        });
        const row = $(role + '-row');
        row.addEventListener('dragover', (event) => {
            if (input.disabled)
                return;
            event.preventDefault();
            row.classList.add('dropping');
        });
        row.addEventListener('dragleave', () => row.classList.remove('dropping'));
        row.addEventListener('drop', (event) => {
            event.preventDefault();
            row.classList.remove('dropping');
            if (!input.disabled && event.dataTransfer.files.length > 0)
                choose(role, event.dataTransfer.files[0]);
        });
    }
    // A file dropped anywhere else is not opened in place of the page.
    for (const type of ['dragover', 'drop'])
        window.addEventListener(type, (event) => event.preventDefault());

    for (const radio of [page.encode, page.decode]) {
        radio.addEventListener('change', () => {
            say('');
            dropResult();
            clearPartners();
            update();
        });
    }
    page.figureName.addEventListener('input', update);
    page.differenceName.addEventListener('input', update);
    page.codePage.addEventListener('change', () => {
        if (header)
            header.reading = engine.readHeader(header.bytes, header.name, codePage());
        showOriginalSeed();
    });

    function finish(ended) {
        worker.terminate();
        worker = null;
        if (ended.outcome === 'Completed') {
            const name = (decoding() ? page.figureName : page.differenceName).value;
            resultAddress = URL.createObjectURL(ended.result);
            page.download.href = resultAddress;
            page.download.download = name;
            page.download.textContent = 'Download ' + name;
            page.result.hidden = false;
            say(ended.message);
            update();
            page.download.focus();
            return;
        }
        if (ended.outcome === 'WrongSeed') {
            // Another seed must be chosen before Convert can run again.
            chosen.seed = null;
            page.seedName.value = '';
            page.seedFile.value = '';
        }
        if (ended.outcome === 'Failed')
            say('', ended.message);
        else
            say(ended.message);
        update();
        page.seedFile.focus();
    }

    page.convert.addEventListener('click', () => {
        const decode = decoding();
        say('');
        dropResult();
        page.progress.value = 0;
        worker = new Worker(workerAddress);
        worker.onmessage = (event) => {
            if ('progress' in event.data)
                page.progress.value = event.data.progress;
            else
                finish(event.data);
        };
        worker.onerror = (event) => {
            event.preventDefault();
            finish({ outcome: 'Failed', message: event.message });
        };
        worker.postMessage({
            engineBinary,
            decode,
            seed: chosen.seed,
            partner: decode ? chosen.difference : chosen.figure,
            resultName: (decode ? page.figureName : page.differenceName).value,
            codePage: codePage(),
        });
        update();
        page.cancel.focus();
    });

    page.cancel.addEventListener('click', () => {
        worker.terminate();
        worker = null;
        say('Conversion cancelled');
        update();
        page.convert.focus();
    });

    if (carried) {
        page.decode.checked = true;
        page.encode.disabled = page.decode.disabled = true;
        const bytes = Uint8Array.from(atob(KelpoFigure.bytes), (c) => c.charCodeAt(0));
        await choose('difference', new File([bytes], KelpoFigure.name));
    }
    page.loading.hidden = true;
    document.body.dataset.ready = 'true';
    update();
})().catch((failure) => {
    document.getElementById('loading').textContent = 'The engine could not start: ' + failure;
});
