// The web page in a headless Chromium, opened from a file:// address and used as a person uses it:
// every control found by its caption or name. Its results are compared byte for byte with the
// Linux kelpo-cli's, and decoded by it, and the other way round.
//
//   usage: node page_test.js GROUP SITE_DIR PLAYWRIGHT_FOLDER KELPO_CLI
//
// Runs the cases of one group. Prints `skipped: GROUP: REASON` and exits with 77 when the browser,
// its driver or kelpo-cli is missing, with 1 when a case failed.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const url = require('node:url');

const [groupName, siteDir, playwrightFolder, kelpoCli] = process.argv.slice(2);
const chromiumPath = process.env.KELPO_CHROMIUM || '/usr/bin/chromium';
const supportDir = path.join(__dirname, '..', 'support');
const pageAddress = url.pathToFileURL(path.join(path.resolve(siteDir), 'index.html')).href;

const SKIPPED = 77;

// The texts the engine gives, as the window shows them.
const ConversionComplete = 'Conversion Complete';
const WrongSeedFile = 'Wrong Seed File';
const InvalidPcfFormat = 'Invalid PCF Format';

let scratch;

function scratchFile(name, bytes) {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, bytes);
    return file;
}

// A file of zeros that takes no room on the disk.
function sparseFile(name, length) {
    const file = path.join(scratch, name);
    fs.closeSync(fs.openSync(file, 'w'));
    fs.truncateSync(file, length);
    return file;
}

// Figure-like printable bytes from tests/support/figures.py, different for every salt.
function figureBytes(length, salt) {
    return childProcess.execFileSync('python3', ['-c',
        'import sys; sys.path.insert(0, sys.argv[1]); from figures import figure_bytes; '
        + 'sys.stdout.buffer.write(figure_bytes(int(sys.argv[2]), int(sys.argv[3])))',
        supportDir, String(length), String(salt)], { maxBuffer: 1 << 30 });
}

function cli(...args) {
    return childProcess.execFileSync(kelpoCli, args, { stdio: ['ignore', 'pipe', 'pipe'] });
}

// A difference file by hand: the seed name's bytes as recorded, and the data bytes.
function handMadePcf(seedNameBytes, blockCount, data) {
    const count = [Math.floor(blockCount / 1000), Math.floor(blockCount / 100) % 10,
        Math.floor(blockCount / 10) % 10, blockCount % 10];
    return Buffer.concat([Buffer.from('PCF1.0'), Buffer.from(count),
        Buffer.from('PCF file created by Quillmesh Kelpo from Wog.\r'), seedNameBytes,
        Buffer.from([13, 26]), data]);
}

// A figure as Decode rebuilds it: the figure's bytes, then, where the seed is longer, carriage
// returns up to the seed's length, as the blocks were padded.
function rebuiltFigure(rebuiltPath, figurePath) {
    const rebuilt = fs.readFileSync(rebuiltPath);
    const figure = fs.readFileSync(figurePath);
    return rebuilt.subarray(0, figure.length).equals(figure)
        && rebuilt.subarray(figure.length).every((byte) => byte === 13);
}

async function openPage(context) {
    const page = await context.newPage();
    page.failures = [];
    page.on('pageerror', (error) => page.failures.push(error.message));
    await page.goto(pageAddress);
    await page.locator('body[data-ready=true]').waitFor();
    return page;
}

async function chooseFunction(page, caption) {
    await page.getByRole('radio', { name: caption, exact: true }).check();
}

// The page marks itself busy from the file's choice until it has read what it needs of it.
async function choose(page, caption, file) {
    await page.getByLabel(caption, { exact: true }).setInputFiles(file);
    await settled(page);
}

async function settled(page) {
    await page.locator('form[aria-busy=false]').waitFor();
}

// What the page tells once a run ends: its notice, and its failure.
async function convert(page) {
    await page.getByRole('button', { name: 'Convert', exact: true }).click();
    await page.getByRole('button', { name: 'Cancel', exact: true }).waitFor({ state: 'hidden' });
    return told(page);
}

async function told(page) {
    return {
        notice: await page.getByRole('status').textContent(),
        failure: await page.getByRole('alert').textContent(),
    };
}

async function download(page, saveAs) {
    const [downloaded] = await Promise.all([page.waitForEvent('download'),
        page.getByRole('link', { name: /^Download / }).click()]);
    await downloaded.saveAs(saveAs);
    return downloaded.suggestedFilename();
}

async function encodeInPage(page, seed, figure) {
    await chooseFunction(page, 'Encode');
    await choose(page, 'Seed File', seed);
    await choose(page, 'Figure File', figure);
    assert.deepEqual(await convert(page), { notice: ConversionComplete, failure: '' });
}

async function decodeInPage(page, seed, difference) {
    await chooseFunction(page, 'Decode');
    await choose(page, 'Seed File', seed);
    await choose(page, 'Difference File', difference);
    assert.deepEqual(await convert(page), { notice: ConversionComplete, failure: '' });
}

// Seed and figure lengths: shorter, longer, equal, under one block, across many of the engine's
// buffers, and an empty figure.
const Pairs = [
    { seed: 30000, figure: 25000 },
    { seed: 1000, figure: 27345 },
    { seed: 20000, figure: 20000 },
    { seed: 17, figure: 9 },
    { seed: 1234567, figure: 1300001 },
    { seed: 5000, figure: 0 },
];

// A seed and a figure of the pair's lengths in a folder of their own, the figure under the name
// given; their contents follow from the salt.
function pairIn(prefix, pair, salt, figureName) {
    const dir = fs.mkdtempSync(path.join(scratch, prefix));
    const seed = path.join(dir, 'seed.obj');
    const figure = path.join(dir, figureName);
    fs.writeFileSync(seed, figureBytes(pair.seed, salt));
    fs.writeFileSync(figure, figureBytes(pair.figure, salt + 1));
    return { dir, seed, figure };
}

const groups = {
    // Encode and Decode in the page give kelpo-cli's files, byte for byte, both ways.
    RoundTrip: {
        async encodeGivesTheCommandLinesDifferenceFile(context) {
            const page = await openPage(context);
            for (const [index, pair] of Pairs.entries()) {
                const { dir, seed, figure } = pairIn('encode-', pair, 2 * index + 1, 'robot.obj');
                await page.reload();
                await page.locator('body[data-ready=true]').waitFor();
                await encodeInPage(page, seed, figure);
                assert.equal(await page.getByLabel('Difference File name').inputValue(),
                    'robot.pcf');
                const inPage = path.join(dir, 'page.pcf');
                assert.equal(await download(page, inPage), 'robot.pcf');
                const byCli = path.join(dir, 'cli.pcf');
                cli('encode', '--code-page=1252', '-o', byCli, seed, figure);
                assert.ok(fs.readFileSync(inPage).equals(fs.readFileSync(byCli)),
                    `pair ${JSON.stringify(pair)}: the page's difference file differs`);
                const rebuilt = path.join(dir, 'rebuilt.obj');
                cli('decode', '-o', rebuilt, seed, inPage);
                assert.ok(rebuiltFigure(rebuilt, figure));
            }
        },

        async decodeRebuildsTheFigureFromTheCommandLinesDifferenceFile(context) {
            const page = await openPage(context);
            for (const [index, pair] of Pairs.entries()) {
                const { dir, seed, figure } = pairIn('decode-', pair, 2 * index + 11, 'figure.obj');
                const difference = path.join(dir, 'robot.pcf');
                cli('encode', '-o', difference, seed, figure);
                await page.reload();
                await page.locator('body[data-ready=true]').waitFor();
                await decodeInPage(page, seed, difference);
                assert.equal(await page.getByLabel('Original Seed File').inputValue(), 'seed.obj');
                assert.equal(await page.getByLabel('Figure File name').inputValue(), 'robot.obj');
                const rebuilt = path.join(dir, 'rebuilt.obj');
                assert.equal(await download(page, rebuilt), 'robot.obj');
                const byCli = path.join(dir, 'cli.obj');
                cli('decode', '-o', byCli, seed, difference);
                assert.ok(fs.readFileSync(rebuilt).equals(fs.readFileSync(byCli)),
                    `pair ${JSON.stringify(pair)}: the rebuilt figure differs from kelpo-cli's`);
                assert.ok(rebuiltFigure(rebuilt, figure));
            }
        },

        // The seed's name recorded in the code page chosen, as kelpo-cli records it.
        async encodeRecordsTheSeedsNameInTheCodePageChosen(context) {
            const page = await openPage(context);
            const cases = [
                { name: 'Робот.obj', codePage: '1251' },
                { name: 'Ünïcode.obj', codePage: '1252' },
                { name: 'ロボット.obj', codePage: '932' },
                { name: 'Ελλάδα.obj', codePage: '1253' },
            ];
            for (const c of cases) {
                const dir = fs.mkdtempSync(path.join(scratch, 'named-'));
                const seed = path.join(dir, c.name);
                const figure = path.join(dir, 'robot.obj');
                fs.writeFileSync(seed, figureBytes(12000, 5));
                fs.writeFileSync(figure, figureBytes(13000, 6));
                await page.reload();
                await page.locator('body[data-ready=true]').waitFor();
                await page.getByLabel('Code Page').selectOption(c.codePage);
                await encodeInPage(page, seed, figure);
                const inPage = path.join(dir, 'page.pcf');
                await download(page, inPage);
                const byCli = path.join(dir, 'cli.pcf');
                cli('encode', `--code-page=${c.codePage}`, '-o', byCli, seed, figure);
                assert.ok(fs.readFileSync(inPage).equals(fs.readFileSync(byCli)), c.name);
            }
        },
    },

    // A name recorded in a code page other than UTF-8 shows readably, in the code page of the
    // browser's language unless another is chosen, and accepts the seed of that name.
    RecordedNames: {
        async aNameRecordedInWindows1251ShowsReadably(_context, browser) {
            const context = await browser.newContext({ locale: 'ru-RU', acceptDownloads: true });
            const page = await openPage(context);
            assert.equal(await page.getByLabel('Code Page').inputValue(), '1251');
            const seedBytes = figureBytes(15000, 7);
            const seed = scratchFile('Робот.obj', seedBytes);
            const figure = figureBytes(15000, 8);
            const data = Buffer.from(figure.map((b, i) => seedBytes[i] - b + 127));
            // The seed's name in Windows-1251, as a Russian Windows records it.
            const name1251 = Buffer.from([0xD0, 0xEE, 0xE1, 0xEE, 0xF2, ...Buffer.from('.obj')]);
            const difference = scratchFile('robot.pcf',
                handMadePcf(name1251, 2, data));
            await decodeInPage(page, seed, difference);
            assert.equal(await page.getByLabel('Original Seed File').inputValue(), 'Робот.obj');
            const rebuilt = path.join(scratch, 'rebuilt.obj');
            await download(page, rebuilt);
            assert.ok(fs.readFileSync(rebuilt).equals(figure));
            await page.getByLabel('Code Page').selectOption('1252');
            assert.equal(await page.getByLabel('Original Seed File').inputValue(), 'Ðîáîò.obj');
            await context.close();
        },
    },

    // Every way a run can fail, with the window's texts.
    Failures: {
        async aSeedOfAnotherNameIsTheWrongSeed(context) {
            const page = await openPage(context);
            const seed = scratchFile('seed.obj', figureBytes(9000, 1));
            const figure = scratchFile('robot.obj', figureBytes(9000, 2));
            const difference = path.join(scratch, 'robot.pcf');
            cli('encode', '-f', '-o', difference, seed, figure);
            const other = scratchFile('other.obj', figureBytes(9000, 1));
            await chooseFunction(page, 'Decode');
            await choose(page, 'Seed File', other);
            await choose(page, 'Difference File', difference);
            assert.deepEqual(await convert(page), { notice: WrongSeedFile, failure: '' });
            assert.equal(await page.getByLabel('Seed File name').inputValue(), '');
            assert.ok(await page.getByRole('button', { name: 'Convert' }).isDisabled());
            assert.equal(await page.getByRole('link', { name: /^Download / }).count(), 0);
        },

        async aFileThatIsNoDifferenceFileIsAnInvalidPcfFormat(context) {
            const page = await openPage(context);
            const seed = scratchFile('seed.obj', figureBytes(9000, 1));
            const notPcf = scratchFile('notes.pcf', figureBytes(9000, 3));
            await chooseFunction(page, 'Decode');
            await choose(page, 'Seed File', seed);
            await choose(page, 'Difference File', notPcf);
            assert.deepEqual(await told(page), { notice: InvalidPcfFormat, failure: '' });
            await page.getByLabel('Figure File name').fill('notes.obj');
            assert.deepEqual(await convert(page), { notice: InvalidPcfFormat, failure: '' });
        },

        async theEnginesFailuresShowAsTheWindowsErrorBoxesDo(context) {
            const page = await openPage(context);
            const seed = scratchFile('seed.obj', figureBytes(25000, 1));
            const figure = scratchFile('robot.obj', figureBytes(25000, 2));
            const whole = path.join(scratch, 'whole.pcf');
            cli('encode', '-f', '-o', whole, seed, figure);
            const bytes = fs.readFileSync(whole);
            const cases = [
                { label: 'a difference file cut short', decode: true,
                    partner: scratchFile('cut.pcf', bytes.subarray(0, bytes.length - 7000)),
                    failure: 'Read beyond end of file.' },
                { label: 'a header cut short', decode: true,
                    partner: scratchFile('header.pcf', bytes.subarray(0, 20)),
                    failure: 'Read beyond end of file.' },
                { label: 'a difference out of range', decode: false,
                    partner: scratchFile('far.obj', Buffer.alloc(100, 0xff)),
                    seedBytes: Buffer.alloc(100, 0x00), failure: 'Range check error.' },
                { label: 'a figure beyond the 32-bit range', decode: false,
                    partner: sparseFile('huge.obj', 2 ** 31), failure: 'Range check error.' },
            ];
            for (const c of cases) {
                await page.reload();
                await page.locator('body[data-ready=true]').waitFor();
                await chooseFunction(page, c.decode ? 'Decode' : 'Encode');
                await choose(page, 'Seed File',
                    c.seedBytes ? scratchFile('zeros.obj', c.seedBytes) : seed);
                await choose(page, c.decode ? 'Difference File' : 'Figure File', c.partner);
                if (c.decode && (await told(page)).failure !== '') {
                    assert.deepEqual(await told(page), { notice: '', failure: c.failure }, c.label);
                    continue;
                }
                assert.deepEqual(await convert(page), { notice: '', failure: c.failure }, c.label);
                assert.equal(await page.getByRole('link', { name: /^Download / }).count(), 0);
            }
        },
    },

    // Everything with the keyboard alone: Tab, arrows, Space and Enter.
    Keyboard: {
        async encodeAndDownloadWithTheKeyboardOnly(context) {
            const page = await openPage(context);
            const seed = scratchFile('seed.obj', figureBytes(21000, 1));
            const figure = scratchFile('robot.obj', figureBytes(22000, 2));
            const focused = () => page.evaluate(() => {
                const element = document.activeElement;
                return element.labels && element.labels.length > 0
                    ? element.labels[0].textContent.trim()
                    : element.getAttribute('aria-label') || element.textContent.trim();
            });
            const tabTo = async (caption) => {
                for (let presses = 0; presses < 20 && (await focused()) !== caption; ++presses)
                    await page.keyboard.press('Tab');
                assert.equal(await focused(), caption);
            };
            // The chooser is waited for before the Tab presses, each a round trip to the page:
            // asked for together with the key, the browser may open the chooser before it has
            // been told to hand choosers to the test, and the chooser is then never seen.
            const chooseWithKeyboard = async (caption, file) => {
                const chooser = page.waitForEvent('filechooser');
                await tabTo(caption);
                await page.keyboard.press('Space');
                await (await chooser).setFiles(file);
                await settled(page);
            };
            await tabTo('Encode');
            await page.keyboard.press('ArrowRight');
            assert.ok(await page.getByRole('radio', { name: 'Decode' }).isChecked());
            await page.keyboard.press('ArrowLeft');
            assert.ok(await page.getByRole('radio', { name: 'Encode' }).isChecked());
            await chooseWithKeyboard('Seed File', seed);
            await chooseWithKeyboard('Figure File', figure);
            await tabTo('Convert');
            await page.keyboard.press('Enter');
            await page.getByRole('link', { name: 'Download robot.pcf' }).waitFor();
            assert.equal(await focused(), 'Download robot.pcf');
            const [downloaded] = await Promise.all([page.waitForEvent('download'),
                page.keyboard.press('Enter')]);
            const inPage = path.join(scratch, 'keyboard.pcf');
            await downloaded.saveAs(inPage);
            const byCli = path.join(scratch, 'keyboard-cli.pcf');
            cli('encode', '-f', '--code-page=1252', '-o', byCli, seed, figure);
            assert.ok(fs.readFileSync(inPage).equals(fs.readFileSync(byCli)));
        },
    },

    // Nothing leaves the machine: offline, from file://, no request but for the page's own files
    // and the blob: addresses it makes itself.
    Offline: {
        async convertsOfflineAskingForNothingElsewhere(_context, browser) {
            const context = await browser.newContext({ acceptDownloads: true });
            const requests = [];
            context.on('request', (request) => requests.push(request.url()));
            await context.route((address) => !address.href.startsWith('file:')
                && !address.href.startsWith('blob:'), (route) => route.abort());
            await context.setOffline(true);
            const page = await openPage(context);
            const seed = scratchFile('seed.obj', figureBytes(30000, 1));
            const figure = scratchFile('robot.obj', figureBytes(31000, 2));
            await encodeInPage(page, seed, figure);
            await download(page, path.join(scratch, 'offline.pcf'));
            const elsewhere = requests.filter((address) => !address.startsWith('file://')
                && !address.startsWith('blob:null/'));
            assert.deepEqual(elsewhere, []);
            assert.ok(requests.includes(pageAddress));
            const policy = await page.locator('meta[http-equiv=Content-Security-Policy]')
                .getAttribute('content');
            assert.match(policy, /default-src 'none'/);
            assert.match(policy, /connect-src 'none'/);
            assert.deepEqual(page.failures, []);
            await context.close();
        },
    },

    // The page's looks: a phone's width, the dark preference; files dropped; a run cancelled.
    Page: {
        async filesDroppedOnTheirFieldsAreChosen(context) {
            const page = await openPage(context);
            const seedBytes = figureBytes(14000, 1);
            const figureBytesDropped = figureBytes(16000, 2);
            const drop = async (caption, name, bytes) => {
                const transfer = await page.evaluateHandle(([fileName, content]) => {
                    const dropped = new DataTransfer();
                    dropped.items.add(new File([new Uint8Array(content)], fileName));
                    return dropped;
                }, [name, [...bytes]]);
                const field = page.getByLabel(`${caption} name`, { exact: true });
                await field.dispatchEvent('dragover', { dataTransfer: transfer });
                await field.dispatchEvent('drop', { dataTransfer: transfer });
                await settled(page);
            };
            await chooseFunction(page, 'Encode');
            await drop('Seed File', 'seed.obj', seedBytes);
            await drop('Figure File', 'robot.obj', figureBytesDropped);
            // The difference file's field takes no drop in Encode: its name is the result's.
            await drop('Difference File', 'other.pcf', Buffer.from('PCF'));
            assert.equal(await page.getByLabel('Seed File name').inputValue(), 'seed.obj');
            assert.equal(await page.getByLabel('Difference File name').inputValue(), 'robot.pcf');
            assert.deepEqual(await convert(page), { notice: ConversionComplete, failure: '' });
            const inPage = path.join(scratch, 'dropped.pcf');
            await download(page, inPage);
            const seed = scratchFile('seed.obj', seedBytes);
            const figure = scratchFile('robot.obj', figureBytesDropped);
            const byCli = path.join(scratch, 'dropped-cli.pcf');
            cli('encode', '--code-page=1252', '-o', byCli, seed, figure);
            assert.ok(fs.readFileSync(inPage).equals(fs.readFileSync(byCli)));
        },

        async aPageCarryingADifferenceFileAsksOnlyForTheSeed(context) {
            const seed = scratchFile('Robot.obj', figureBytes(23000, 1));
            const figure = scratchFile('figure.obj', figureBytes(26000, 2));
            const difference = path.join(scratch, 'Robot dancing.pcf');
            cli('encode', '-o', difference, seed, figure);
            const carrying = path.join(scratch, 'carrying');
            childProcess.execFileSync('python3', [path.join(__dirname, '..', '..', 'web',
                'figure_page.py'), siteDir, difference, carrying]);
            const page = await context.newPage();
            await page.goto(url.pathToFileURL(path.join(carrying, 'index.html')).href);
            await page.locator('body[data-ready=true]').waitFor();
            assert.ok(await page.getByRole('radio', { name: 'Decode' }).isChecked());
            assert.ok(await page.getByRole('radio', { name: 'Encode' }).isDisabled());
            assert.ok(await page.getByLabel('Difference File', { exact: true }).isDisabled());
            assert.equal(await page.getByLabel('Difference File name').inputValue(),
                'Robot dancing.pcf');
            assert.equal(await page.getByLabel('Original Seed File').inputValue(), 'Robot.obj');
            await choose(page, 'Seed File', seed);
            assert.deepEqual(await convert(page), { notice: ConversionComplete, failure: '' });
            const rebuilt = path.join(scratch, 'rebuilt.obj');
            assert.equal(await download(page, rebuilt), 'Robot dancing.obj');
            assert.ok(rebuiltFigure(rebuilt, figure));
        },

        async fitsAPhonesWidth(_context, browser) {
            const context = await browser.newContext({ viewport: { width: 360, height: 740 } });
            const page = await openPage(context);
            const width = await page.evaluate(() => document.documentElement.scrollWidth);
            assert.ok(width <= 360, `the page is ${width} pixels wide`);
            await context.close();
        },

        async followsTheDarkPreference(_context, browser) {
            const background = async (colorScheme) => {
                const context = await browser.newContext({ colorScheme });
                const page = await openPage(context);
                const colour = await page.evaluate(
                    () => getComputedStyle(document.body).backgroundColor);
                await context.close();
                return colour;
            };
            const light = await background('light');
            const dark = await background('dark');
            assert.notEqual(light, dark);
            const brightness = (colour) => colour.match(/\d+/g).slice(0, 3).map(Number)
                .reduce((sum, value) => sum + value, 0);
            assert.ok(brightness(dark) < brightness(light));
        },

        async cancelEndsTheRunAndOffersNothing(context) {
            const page = await openPage(context);
            // Large enough that the run is still going when Cancel is pressed.
            const large = 400 * 1024 * 1024;
            const seed = sparseFile('large-seed.obj', large);
            const figure = sparseFile('large-robot.obj', large);
            await chooseFunction(page, 'Encode');
            await choose(page, 'Seed File', seed);
            await choose(page, 'Figure File', figure);
            await page.getByRole('button', { name: 'Convert', exact: true }).click();
            await page.waitForFunction(() => document.querySelector('progress').value > 0);
            await page.getByRole('button', { name: 'Cancel', exact: true }).click();
            assert.deepEqual(await told(page), { notice: 'Conversion cancelled', failure: '' });
            assert.equal(await page.getByRole('link', { name: /^Download / }).count(), 0);
            assert.ok(await page.getByRole('button', { name: 'Convert' }).isEnabled());
        },
    },
};

async function main() {
    const group = groups[groupName];
    if (!group) {
        console.error(`usage: page_test.js GROUP SITE_DIR PLAYWRIGHT_FOLDER KELPO_CLI: `
            + `GROUP is one of ${Object.keys(groups).join(', ')}`);
        process.exit(2);
    }
    let playwright;
    try {
        playwright = require(path.join(path.resolve(playwrightFolder), 'node_modules',
            'playwright-core'));
    } catch (missing) {
        console.log(`skipped: ${groupName}: playwright-core is not installed in `
            + `${playwrightFolder} (scripts/build-web installs it)`);
        process.exit(SKIPPED);
    }
    if (!kelpoCli || !fs.existsSync(kelpoCli)) {
        console.log(`skipped: ${groupName}: no Linux kelpo-cli to compare with at '${kelpoCli}' `
            + '(configure with -DKELPO_LINUX_CLI=..., as scripts/build-web does)');
        process.exit(SKIPPED);
    }
    if (!fs.existsSync(chromiumPath)) {
        console.log(`skipped: ${groupName}: no Chromium at ${chromiumPath}`);
        process.exit(SKIPPED);
    }
    // Chromium reads file names in the locale's encoding; Debian names them in UTF-8, whatever
    // locale the tests run in (in the C locale a chosen Робот.obj would never reach the page).
    const browser = await playwright.chromium.launch({
        executablePath: chromiumPath, args: ['--no-sandbox'],
        env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    let failed = 0;
    for (const [name, run] of Object.entries(group)) {
        scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kelpo-web-'));
        const context = await browser.newContext({ acceptDownloads: true });
        try {
            // A case that needs a context of other settings makes its own with the browser.
            await run(context, browser);
            console.log(`ok: ${groupName}.${name}`);
        } catch (failure) {
            ++failed;
            console.log(`FAIL: ${groupName}.${name}\n${failure.stack}`);
        } finally {
            await context.close();
            fs.rmSync(scratch, { recursive: true, force: true });
        }
    }
    await browser.close();
    process.exit(failed ? 1 : 0);
}

main().catch((failure) => {
    console.log(failure.stack);
    process.exit(1);
});
