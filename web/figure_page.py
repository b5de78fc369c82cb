"""Makes a copy of the web page that carries one difference file, so that whoever opens it only
chooses their seed: figure_page.py SITE_DIR DIFFERENCE_FILE OUTPUT_DIR

The copy is the page's folder with the difference file in base64 in kelpo-figure.js beside it,
which its index.html loads; it opens from the disk as the page does, or from any static host.
"""
import base64
import json
import os
import shutil
import sys

PageFiles = ("kelpo.css", "kelpo.js", "kelpo-engine.js")
PageScript = '<script src="kelpo.js" defer></script>'


def main(arguments):
    if len(arguments) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    site, difference, output = arguments
    with open(difference, "rb") as carried:
        carried_bytes = carried.read()
    os.makedirs(output, exist_ok=True)
    for name in PageFiles:
        shutil.copyfile(os.path.join(site, name), os.path.join(output, name))
    with open(os.path.join(site, "index.html"), encoding="utf-8") as page:
        index = page.read()
    if PageScript not in index:
        print(f"figure_page.py: {site}/index.html loads no {PageScript}", file=sys.stderr)
        return 1
    index = index.replace(PageScript, '<script src="kelpo-figure.js" defer></script>\n' + PageScript)
    with open(os.path.join(output, "index.html"), "w", encoding="utf-8") as page:
        page.write(index)
    with open(os.path.join(output, "kelpo-figure.js"), "w", encoding="utf-8") as figure:
        figure.write("// The difference file this page carries: made by figure_page.py, not edited.\n")
        figure.write("const KelpoFigure = { name: " + json.dumps(os.path.basename(difference))
                     + ', bytes: "' + base64.b64encode(carried_bytes).decode("ascii") + '" };\n')
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
